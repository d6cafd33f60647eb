#pragma once
// A list of texts with one selected entry at most. Entries are inserted in sorted
// position when the box is sorted. selChange and dblClk report the user's
// actions only; changes made by program are silent.

#include <QListWidget>
#include <string>

namespace kestrel {

class CListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CListBox(QWidget* pParent = nullptr);

    void SetSorted(bool bSorted) { m_bSorted = bSorted; }
    bool IsSorted() const { return m_bSorted; }

    // Adds at the sorted place (case ignored) when sorted, else at the end; returns the index.
    int AddString(const std::string& text);
    // Inserts at nIndex (-1: at the end) without sorting; returns the index or -1.
    int InsertString(int nIndex, const std::string& text);
    // Removes an entry; returns the remaining count, or -1 for a bad index. A
    // removed selected entry leaves no selection.
    int DeleteString(int nIndex);
    void ResetContent();

    int GetCount() const { return count(); }
    std::string GetText(int nIndex) const;
    // The selected entry, -1 when none.
    int GetCurSel() const;
    // Selects an entry (-1 or a bad index: none); returns it or -1.
    int SetCurSel(int nSelect);
    // As the combo box's: prefix search after nStartAfter, wrapping round.
    int FindString(int nStartAfter, const std::string& prefix) const;
    int FindStringExact(int nStartAfter, const std::string& text) const;

signals:
    void selChange();
    void dblClk();

private:
    bool m_bSorted = false;
    bool m_bSilent = false;  // changes made by program: no selChange
};

}  // namespace kestrel
