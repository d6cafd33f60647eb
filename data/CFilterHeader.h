#pragma once
// The Data page's column headings with the filter line beneath them: one box
// a column, each under its heading as wide as its column, kept there as the
// columns are resized and the list is scrolled sideways. What a box's text
// means is RowFilter's; the header only holds the texts and says when they
// are to be applied: after a short pause in typing, or at once on Enter (and
// on Escape, which empties the box). Down goes back to the rows. A click on a
// heading still sorts.

#include <QHeaderView>
#include <QString>
#include <QTimer>
#include <string>
#include <vector>

class QLineEdit;

namespace kestrel {

class CFilterHeader : public QHeaderView {
    Q_OBJECT

public:
    // How long typing pauses before the filter is applied.
    static constexpr int kPauseMs = 600;

    explicit CFilterHeader(QWidget* pParent = nullptr);

    // The boxes' texts, one per column.
    std::vector<std::string> GetTexts() const;
    // Sets the texts (missing ones empty) without saying so.
    void SetTexts(const std::vector<std::string>& texts);
    // How a box shows: its filter is applied, it is refused (why in its tool
    // tip), or neither.
    enum class BoxState { Plain, Applied, Refused };
    void SetBoxState(int nColumn, BoxState state, const QString& reason = QString());
    BoxState GetBoxState(int nColumn) const;
    // A column whose values cannot be filtered (binary): its box is disabled.
    void SetBoxEnabled(int nColumn, bool bEnabled, const QString& tip);
    // The tool tip of a box that is neither refused nor disabled.
    void SetBoxTip(int nColumn, const QString& tip);
    QLineEdit* GetBox(int nColumn) const;
    // Puts the boxes under their columns (also after the list scrolled).
    void PlaceBoxes();
    // The height of the headings above the boxes.
    int GetHeadingHeight() const;

    QSize sizeHint() const override;

signals:
    // The texts are to be applied: bAtOnce for Enter or Escape, else after a pause.
    void filterEdited(bool bAtOnce);
    // Down in a box: the focus goes back to the rows.
    void leftToRows();

protected:
    void paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const override;
    void updateGeometries() override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    // As many boxes as there are columns.
    void SyncBoxes();
    int BoxHeight() const;
    void ShowState(int nColumn);

    struct CBox {
        QLineEdit* pEdit = nullptr;
        BoxState state = BoxState::Plain;
        QString reason;
        QString tip;
    };
    std::vector<CBox> m_boxes;
    QTimer m_pause;
    int m_nTypedAtLevel = 0;  // the event loop the user typed in
};

}  // namespace kestrel
