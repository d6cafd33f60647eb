/*
 * Gives a Qt list widget index-based calls for a single selection. User and program changes reach
 * the same Qt selection signal, so each method that changes entries or the selection raises
 * m_bSilent for its duration and the constructor's handler then emits nothing. Sorted insertion
 * and the searches read entries through GetText.
 */
#include "framework/ui/CListBox.h"

#include <QScopedValueRollback>

#include "framework/ui/EntrySearch.h"
#include "framework/ui/QtText.h"

namespace kestrel {

CListBox::CListBox(QWidget* pParent) : QListWidget(pParent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bSilent) {
            emit selChange();
        }
    });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { emit dblClk(); });
}

int CListBox::AddString(const std::string& text) {
    int index = count();
    if (m_bSorted) {
        index = SortedPosition(
            count(), [this](int i) { return GetText(i); }, text);
    }
    return InsertString(index, text);
}

int CListBox::InsertString(int nIndex, const std::string& text) {
    if (nIndex < -1 || nIndex > count()) {
        return -1;
    }
    if (nIndex == -1) {
        nIndex = count();
    }
    // The rollback restores the earlier value on every way out, so the silence also ends if the
    // insertion throws.
    const QScopedValueRollback silent(m_bSilent, true);
    insertItem(nIndex, ToQ(text));
    return nIndex;
}

int CListBox::DeleteString(int nIndex) {
    if (nIndex < 0 || nIndex >= count()) {
        return -1;
    }
    const QScopedValueRollback silent(m_bSilent, true);
    // Asked before the removal, because Qt may select a neighbour once the entry is gone.
    const bool wasSelected = GetCurSel() == nIndex;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete takeItem(nIndex);
    if (wasSelected) {
        clearSelection();
    }
    return count();
}

void CListBox::ResetContent() {
    const QScopedValueRollback silent(m_bSilent, true);
    clear();
}

std::string CListBox::GetText(int nIndex) const {
    // Qt returns null for a row out of range, which gives the empty text.
    const QListWidgetItem* entry = item(nIndex);
    return entry ? FromQ(entry->text()) : std::string();
}

int CListBox::GetCurSel() const {
    // The selection is asked, not the current row: Qt keeps a current row even after
    // clearSelection, and that would pass for a selected entry.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

int CListBox::SetCurSel(int nSelect) {
    const QScopedValueRollback silent(m_bSilent, true);
    if (nSelect < 0 || nSelect >= count()) {
        clearSelection();
        return -1;
    }
    // Moves the current row as well, so the arrow keys go on from the entry selected by program.
    setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    return nSelect;
}

int CListBox::FindString(int nStartAfter, const std::string& prefix) const {
    return FindEntry(
        count(), nStartAfter, [this](int i) { return GetText(i); }, prefix, false);
}

int CListBox::FindStringExact(int nStartAfter, const std::string& text) const {
    return FindEntry(
        count(), nStartAfter, [this](int i) { return GetText(i); }, text, true);
}

}  // namespace kestrel
