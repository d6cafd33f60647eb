/*
 * Edits a cell in place and colours the cells that are changed or found. The delegate creates the
 * editor, fills it once from the model, places it over the cell and, on commit, writes back only
 * what GetChange reports. The editor keeps a text of one line in the line itself, and a text with
 * line breaks in m_lines, with a flattened read-only copy on show. The button and Shift+Enter both
 * open the dialog for lines, and its OK commits and closes the editor at once.
 */
#include "data/CCellDelegate.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/CRowListView.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

// How far a changed cell's ground goes from the background towards the highlight.
constexpr float kEditedBlend = 0.22F;

}  // namespace

CCellEditor::CCellEditor(QWidget* pParent) : QLineEdit(pParent), m_pMore(new QToolButton(this)) {
    setFrame(false);
    m_pMore->setText(QStringLiteral("..."));
    m_pMore->setToolTip(QStringLiteral("Edit the text's lines (Shift+Enter)"));
    m_pMore->setCursor(Qt::ArrowCursor);
    // A click leaves the keyboard focus in the line, and Tab does not stop at the button.
    m_pMore->setFocusPolicy(Qt::NoFocus);
    connect(m_pMore, &QToolButton::clicked, this, [this] {
        if (EditLines()) {
            emit linesEdited();
        }
    });
    // Grows as the text does.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Until PlaceOver has run there is no cell to measure from, and SetValue may change the
        // text before that.
        if (m_cell.isValid()) {
            PlaceOver(m_cell);
        }
    });
}

void CCellEditor::PlaceOver(const QRect& rect) {
    m_cell = rect;
    QRect place = rect;
    // Room for the text, two squares as high as the cell and a little more. A text 100 wide in a
    // cell 80 by 20 wants 148; with 120 left up to the parent's right edge it gets 120, and it
    // never gets less than the cell's own 80.
    const int nWanted = fontMetrics().horizontalAdvance(text()) + 2 * rect.height() + 8;
    const int nRoom =
        parentWidget() != nullptr ? parentWidget()->width() - rect.left() : rect.width();
    place.setWidth(std::max(rect.width(), std::min(nWanted, nRoom)));
    setGeometry(place);
}

void CCellEditor::resizeEvent(QResizeEvent* pEvent) {
    QLineEdit::resizeEvent(pEvent);
    const int nSide = height();
    m_pMore->setGeometry(width() - nSide, 0, nSide, nSide);
    // The margin is as wide as the button, so the text does not run under it.
    setTextMargins(0, 0, nSide, 0);
}

void CCellEditor::SetValue(const std::optional<QString>& value) {
    // Kept as given, because NULL and an empty text look the same in the line and only this tells
    // them apart later.
    m_original = value;
    m_lines.reset();
    const QString text = value.value_or(QString());
    if (text.contains(u'\n') || text.contains(u'\r')) {
        // A line cannot hold them: the text is edited in its own editor.
        m_lines = text;
        // Only the copy on show loses its breaks; m_lines keeps the text as it was. Read-only,
        // since typing into the copy would not reach m_lines.
        setText(QString(text).replace(u'\n', u' ').replace(u'\r', u' '));
        setReadOnly(true);
    } else {
        setText(text);
    }
    setModified(false);
    selectAll();
}

// Lines are compared with the original, but a single line goes by the modified flag. So a NULL
// left alone is no change, while a NULL typed into and emptied again becomes an empty text.
std::optional<QString> CCellEditor::GetChange() const {
    if (m_lines) {
        return m_lines != m_original ? m_lines : std::nullopt;
    }
    if (!isModified()) {
        return std::nullopt;
    }
    return text();
}

// True means that the dialog ended with OK, even over the same text; whether anything is written
// is still for GetChange to say. Cancel leaves the line and m_lines untouched.
bool CCellEditor::EditLines() {
    QDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("Edit value"));
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pText = new QPlainTextEdit(&dialog);
    pText->setObjectName(QStringLiteral("kestrelValueLines"));
    pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    pText->setPlainText(m_lines ? *m_lines : text());
    pLayout->addWidget(pText);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    pLayout->addWidget(pButtons);
    dialog.resize(std::max(480, width()), 320);
    if (RunModal(dialog) != QDialog::Accepted) {
        return false;
    }
    const QString lines = pText->toPlainText();
    // QPlainTextEdit gives its line breaks back as \n, so there is no \r to look for here.
    if (lines.contains(u'\n')) {
        m_lines = lines;
        setText(QString(lines).replace(u'\n', u' '));
        setReadOnly(true);
    } else {
        // The text fits the line again, so the line can be typed in. setText clears the modified
        // flag, so it is worked out anew: OK on a NULL counts as a change even with nothing typed,
        // and gives an empty text.
        m_lines.reset();
        setReadOnly(false);
        setText(lines);
        setModified(lines != m_original.value_or(QString()) || !m_original);
    }
    return true;
}

QColor CCellDelegate::EditedColour(const QColor& background, const QColor& highlight) {
    // Each channel goes 22 percent of the way: from a background of 1.0 towards a highlight of 0.0
    // it ends at 0.78.
    const auto mix = [](float a, float b) { return a + (b - a) * kEditedBlend; };
    return QColor::fromRgbF(mix(background.redF(), highlight.redF()),
                            mix(background.greenF(), highlight.greenF()),
                            mix(background.blueF(), highlight.blueF()));
}

QColor CCellDelegate::FoundColour() {
    return {255, 214, 102};
}

void CCellDelegate::initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const {
    CNullCellDelegate::initStyleOption(pOption, index);
    if (index.data(CellEditedRole).toBool()) {
        // Changed, not saved: a tinted ground, and the text in bold, in every state.
        pOption->backgroundBrush = EditedColour(pOption->palette.color(QPalette::Base),
                                                pOption->palette.color(QPalette::Highlight));
        pOption->font.setBold(true);
        // The option carries its metrics apart from its font, so they must follow the change to
        // bold or the text is measured too narrow.
        pOption->fontMetrics = QFontMetrics(pOption->font);
    }
    const auto* pView = qobject_cast<const CRowListView*>(parent());
    // Comes after the tint, so a cell both changed and found gets the found ground and keeps its
    // bold text. Two invalid indexes compare equal, hence the test for validity. The selected
    // state is dropped because the style would otherwise paint the highlight.
    if (pView != nullptr && index.isValid() && pView->GetFoundCell() == index) {
        // The cell Find found, apart from its highlighted row: dark text on amber.
        pOption->state &= ~QStyle::State_Selected;
        pOption->backgroundBrush = FoundColour();
        pOption->palette.setColor(QPalette::Text, Qt::black);
    }
}

QWidget* CCellDelegate::createEditor(QWidget* pParent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    auto* pEditor = new CCellEditor(pParent);
    connect(pEditor, &CCellEditor::linesEdited, this, [this, pEditor] {
        // The commit must come first: the view answers it by having setModelData read the editor,
        // and closeEditor then lets the editor go. The casts are there because createEditor is
        // const and the signals are not.
        emit const_cast<CCellDelegate*>(this)->commitData(pEditor);
        emit const_cast<CCellDelegate*>(this)->closeEditor(pEditor, NoHint);
    });
    return pEditor;
}

void CCellDelegate::setEditorData(QWidget* pEditor, const QModelIndex& index) const {
    auto* pCell = qobject_cast<CCellEditor*>(pEditor);
    if (pCell == nullptr) {
        return;
    }
    // Set once, when editing starts: later updates of the cell do not undo the typing.
    if (pCell->property("kestrelStarted").toBool()) {
        return;
    }
    pCell->setProperty("kestrelStarted", true);
    const QVariant value = index.data(Qt::EditRole);
    pCell->SetValue(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
}

void CCellDelegate::setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                                 const QModelIndex& index) const {
    const auto* pCell = qobject_cast<const CCellEditor*>(pEditor);
    if (pCell == nullptr) {
        return;
    }
    // Without a change the model is not called, so opening a cell and leaving it makes no pending
    // edit.
    if (const std::optional<QString> change = pCell->GetChange()) {
        // Never a null QString: an empty text is a text, not NULL.
        pModel->setData(index, QVariant(change->isNull() ? QStringLiteral("") : *change),
                        Qt::EditRole);
    }
}

void CCellDelegate::updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    if (auto* pCell = qobject_cast<CCellEditor*>(pEditor)) {
        // PlaceOver remembers this rectangle, which lets the editor widen itself while the user
        // types, without the view.
        pCell->PlaceOver(option.rect);
        return;
    }
    CNullCellDelegate::updateEditorGeometry(pEditor, option, index);
}

bool CCellDelegate::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        auto* pCell = qobject_cast<CCellEditor*>(pObject);
        // Taken before the base class sees the key, and swallowed even when the dialog is
        // cancelled, so the cell then stays open for editing.
        if (pCell != nullptr && (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
            (pKey->modifiers() & Qt::ShiftModifier)) {
            // Shift+Enter: the text's lines, in their own editor.
            if (pCell->EditLines()) {
                emit commitData(pCell);
                emit closeEditor(pCell, NoHint);
            }
            return true;
        }
    }
    return CNullCellDelegate::eventFilter(pObject, pEvent);
}

}  // namespace kestrel
