#pragma once
// Draws the cells of a report list whose model says which are NULL
// (CellNullRole): a NULL in italics, in a colour between the text's and the
// background's, worked out for the state the row is in (highlighted or not,
// the list focused or not), so that it never looks like a text "NULL".

#include <QStyledItemDelegate>

namespace kestrel {

class CNullCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour of a NULL's text on a background, from the text colour of that background.
    static QColor NullColour(const QColor& text, const QColor& background);

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;
};

}  // namespace kestrel
