#pragma once
// A list in report mode: rows of texts under column headings. No editing in
// place, no sorting by heading. itemStateChanged reports every change of the
// rows' selection, by the user or by program (SetItemSelected); inserting and
// deleting rows report nothing.

#include <QTableWidget>
#include <string>
#include <vector>

namespace kestrel {

class CListCtrl : public QTableWidget {
    Q_OBJECT

public:
    enum class ColumnFormat { Left, Right, Center };

    // Extended styles.
    static constexpr unsigned FullRowSelect = 1u << 0;
    static constexpr unsigned GridLines = 1u << 1;

    explicit CListCtrl(QWidget* pParent = nullptr);

    // One row at a time, or several (Ctrl and Shift with the mouse).
    void SetMultipleSelection(bool bMultiple);
    // Whether the selection stays visible while the list has no focus.
    void SetShowSelectionAlways(bool bAlways);
    void SetExtendedStyle(unsigned style);
    unsigned GetExtendedStyle() const { return m_nExtendedStyle; }

    // Columns. A width of -1 keeps the default width.
    int InsertColumn(int nCol, const std::string& heading, ColumnFormat format = ColumnFormat::Left,
                     int nWidth = -1);
    bool DeleteColumn(int nCol);
    int GetColumnCount() const { return columnCount(); }
    bool SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    std::string GetColumnHeading(int nCol) const;

    // Rows. InsertItem puts the row at nItem (at the end when nItem is past it),
    // with text in column 0, and returns its index (-1 on a bad index).
    int InsertItem(int nItem, const std::string& text);
    bool SetItemText(int nItem, int nSubItem, const std::string& text);
    std::string GetItemText(int nItem, int nSubItem) const;
    int GetItemCount() const { return rowCount(); }
    bool DeleteItem(int nItem);
    bool DeleteAllItems();

    // Selection. nItem -1 in SetItemSelected means every row.
    int GetFirstSelectedItem() const;
    std::vector<int> GetSelectedItems() const;
    bool SetItemSelected(int nItem, bool bSelected);

    // Width in pixels of a text in the list's font.
    int GetStringWidth(const std::string& text) const;
    // Width in pixels inside the frame, less a vertical scroll bar when one shows.
    int GetClientWidth() const;

signals:
    void itemStateChanged();
    // A mouse click anywhere in the rows' area, after the selection followed it.
    void listClicked();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    Qt::Alignment ColumnAlignment(int nCol) const;

    unsigned m_nExtendedStyle = 0;
    bool m_bSilent = false;  // inserting and deleting: no itemStateChanged
};

}  // namespace kestrel
