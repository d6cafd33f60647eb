#include "framework/ui/CNullCellDelegate.h"

#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

// How far a NULL's colour goes from the text's towards the background's.
constexpr float kNullBlend = 0.45F;

}  // namespace

QColor CNullCellDelegate::NullColour(const QColor& text, const QColor& background) {
    const auto mix = [](float a, float b) { return a + (b - a) * kNullBlend; };
    return QColor::fromRgbF(mix(text.redF(), background.redF()),
                            mix(text.greenF(), background.greenF()),
                            mix(text.blueF(), background.blueF()));
}

void CNullCellDelegate::initStyleOption(QStyleOptionViewItem* pOption,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(pOption, index);
    if (!index.data(CellNullRole).toBool()) {
        return;
    }
    pOption->font.setItalic(true);
    pOption->fontMetrics = QFontMetrics(pOption->font);
    // For every state: the style takes Text on the row's background and
    // HighlightedText on the highlight.
    QPalette& palette = pOption->palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(
            group, QPalette::Text,
            NullColour(palette.color(group, QPalette::Text), palette.color(group, QPalette::Base)));
        palette.setColor(group, QPalette::HighlightedText,
                         NullColour(palette.color(group, QPalette::HighlightedText),
                                    palette.color(group, QPalette::Highlight)));
    }
}

}  // namespace kestrel
