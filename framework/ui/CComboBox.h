#pragma once
// A drop-down list (not editable) with the operations forms use. Entries are
// inserted in sorted position when the box is sorted. Only a choice made by the
// user raises selChange; setting the selection by program does not.

#include <QComboBox>
#include <cstdint>
#include <string>

namespace kestrel {

class CComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CComboBox(QWidget* pParent = nullptr);

    void SetSorted(bool bSorted) { m_bSorted = bSorted; }
    bool IsSorted() const { return m_bSorted; }

    // Adds an entry (at its sorted place, case ignored, when sorted; else at the
    // end) and returns its index. The selection stays as it was.
    int AddString(const std::string& text);
    // Inserts at nIndex (-1: at the end), sorted or not; returns the index or -1.
    int InsertString(int nIndex, const std::string& text);
    // Removes an entry; returns the remaining count, or -1 for a bad index.
    int DeleteString(int nIndex);
    void ResetContent();

    int GetCount() const { return count(); }
    // The selected entry, -1 when none.
    int GetCurSel() const { return currentIndex(); }
    // Selects an entry; -1 or a bad index removes the selection and returns -1.
    int SetCurSel(int nSelect);
    // The text of an entry; empty for a bad index.
    std::string GetLBText(int nIndex) const;
    // A number kept with an entry; -1 for a bad index or an entry without one.
    void SetItemData(int nIndex, std::intptr_t nData);
    std::intptr_t GetItemData(int nIndex) const;

    // The first entry beginning with prefix (case ignored), searching from the
    // entry after nStartAfter to the end and then from the top back to
    // nStartAfter itself (-1: the whole list from the top). -1 when none.
    int FindString(int nStartAfter, const std::string& prefix) const;
    // The same for an entry equal to text (case ignored).
    int FindStringExact(int nStartAfter, const std::string& text) const;
    // FindString, then selects the entry found (no notification). When none is
    // found the selection stays and -1 is returned.
    int SelectString(int nStartAfter, const std::string& prefix);

signals:
    // The user chose an entry (also the one already chosen).
    void selChange();

private:
    bool m_bSorted = false;
};

}  // namespace kestrel
