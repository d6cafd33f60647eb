/*
 * Gives a Qt combo box index-based calls that check their range and answer a bad index with -1 or
 * an empty text. Sorted insertion and the searches read the entries back through GetLBText, so
 * they compare the same text a caller gets. Calls that change entries or the selection block the
 * widget's signals, and selChange comes from Qt's activated signal alone.
 */
#include "framework/ui/CComboBox.h"

#include "framework/ui/EntrySearch.h"

#include "framework/odbc/TextUtil.h"
#include "framework/ui/QtText.h"

namespace kestrel {

CComboBox::CComboBox(QWidget* pParent) : QComboBox(pParent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int) { emit selChange(); });
}

int CComboBox::AddString(const std::string& text) {
    int index = count();
    // SetSorted does not reorder entries already present; the flag only decides where a new one
    // goes.
    if (m_bSorted) {
        index = SortedPosition(
            count(), [this](int i) { return GetLBText(i); }, text);
    }
    return InsertString(index, text);
}

int CComboBox::InsertString(int nIndex, const std::string& text) {
    if (nIndex < -1 || nIndex > count()) {
        return -1;
    }
    if (nIndex == -1) {
        nIndex = count();
    }
    // Read before the insertion, which shifts the selection along with its entry: with entry 2
    // selected, inserting at 0 makes it 3.
    const int previous = currentIndex();
    const QSignalBlocker blocker(this);
    insertItem(nIndex, ToQ(text));
    // A combo box that had no selection keeps none (Qt would select the first entry).
    if (previous == -1 && currentIndex() != -1) {
        setCurrentIndex(-1);
    }
    return nIndex;
}

int CComboBox::DeleteString(int nIndex) {
    if (nIndex < 0 || nIndex >= count()) {
        return -1;
    }
    const QSignalBlocker blocker(this);
    const bool wasSelected = currentIndex() == nIndex;
    removeItem(nIndex);
    // Qt moves the selection to a neighbour when the current entry is removed; here it becomes
    // none.
    if (wasSelected) {
        setCurrentIndex(-1);
    }
    return count();
}

void CComboBox::ResetContent() {
    const QSignalBlocker blocker(this);
    clear();
}

int CComboBox::SetCurSel(int nSelect) {
    const QSignalBlocker blocker(this);
    if (nSelect < 0 || nSelect >= count()) {
        setCurrentIndex(-1);
        return -1;
    }
    setCurrentIndex(nSelect);
    return nSelect;
}

std::string CComboBox::GetLBText(int nIndex) const {
    if (nIndex < 0 || nIndex >= count()) {
        return {};
    }
    return FromQ(itemText(nIndex));
}

void CComboBox::SetItemData(int nIndex, std::intptr_t nData) {
    if (nIndex >= 0 && nIndex < count()) {
        setItemData(nIndex, QVariant::fromValue(static_cast<qlonglong>(nData)));
    }
}

std::intptr_t CComboBox::GetItemData(int nIndex) const {
    if (nIndex < 0 || nIndex >= count()) {
        return -1;
    }
    const QVariant value = itemData(nIndex);
    // toLongLong would turn a missing value into 0, so validity is tested first. A stored -1
    // cannot be told from no value.
    return value.isValid() ? static_cast<std::intptr_t>(value.toLongLong()) : -1;
}

int CComboBox::FindString(int nStartAfter, const std::string& prefix) const {
    return FindEntry(
        count(), nStartAfter, [this](int i) { return GetLBText(i); }, prefix, false);
}

int CComboBox::FindStringExact(int nStartAfter, const std::string& text) const {
    return FindEntry(
        count(), nStartAfter, [this](int i) { return GetLBText(i); }, text, true);
}

int CComboBox::SelectString(int nStartAfter, const std::string& prefix) {
    const int index = FindString(nStartAfter, prefix);
    if (index >= 0) {
        SetCurSel(index);
    }
    return index;
}

}  // namespace kestrel
