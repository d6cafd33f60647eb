#pragma once
// How the Data page draws and edits its cells. Drawing: NULL apart
// (CNullCellDelegate), and a cell with a pending change on a tinted ground.
// The cell Find found on a ground of its own. Editing in place (CCellEditor): a line for the text,
// and for a text of several lines (Shift+Enter or the "..." button) an editor of its own. Enter
// keeps the change, Escape drops it, Tab goes on to the next cell. A cell left as it was is no
// change: a NULL stays NULL, an empty text stays an empty text.

#include <QLineEdit>
#include <QRect>
#include <QString>
#include <optional>

#include "framework/ui/CNullCellDelegate.h"

class QToolButton;

namespace kestrel {

// The editor of one cell.
class CCellEditor : public QLineEdit {
    Q_OBJECT

public:
    explicit CCellEditor(QWidget* pParent);

    // The value the cell has (nothing: NULL).
    void SetValue(const std::optional<QString>& value);
    // The value typed; nothing when the cell is left as it was.
    std::optional<QString> GetChange() const;
    // The editor for a text of several lines, over the cell; true when its OK
    // changed the text.
    bool EditLines();
    // Over the cell at rect, and wider where the cell is narrow: the text and
    // the "..." button both show, up to the list's right edge.
    void PlaceOver(const QRect& rect);

signals:
    // The editor for several lines ended with OK: the change is to be kept.
    void linesEdited();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QToolButton* m_pMore;
    std::optional<QString> m_original;  // as the cell had it
    std::optional<QString> m_lines;     // a text of several lines, when it has them
    QRect m_cell;                       // the cell's place in the list
};

class CCellDelegate : public CNullCellDelegate {
    Q_OBJECT

public:
    using CNullCellDelegate::CNullCellDelegate;

    // The ground of a changed cell on a background (also on the highlight).
    static QColor EditedColour(const QColor& background, const QColor& highlight);
    // The ground of the cell Find found.
    static QColor FoundColour();

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override;
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
};

}  // namespace kestrel
