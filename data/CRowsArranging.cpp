#include "data/CRowsArranging.h"

#include <QHeaderView>
#include <QPushButton>

#include "data/CDataEditing.h"
#include "data/CDataListing.h"
#include "data/CFilterLine.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "data/RowFilter.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"

namespace kestrel {

CRowsArranging::CRowsArranging(CRowModel& model, CRowListView& list, CDataListing& listing,
                               QPushButton& cancel, CListingChoice& choice, CFilterLine& filterLine,
                               CDataEditing& editing, std::function<bool()> listTable,
                               QWidget* pOwner)
    : m_model(model),
      m_list(list),
      m_listing(listing),
      m_cancel(cancel),
      m_choice(choice),
      m_filterLine(filterLine),
      m_editing(editing),
      m_listTable(std::move(listTable)),
      m_pOwner(pOwner) {}

void CRowsArranging::SortBy(int nColumn) {
    if (!m_choice.IsColumn(nColumn)) {
        return;
    }
    const bool bDescending = nColumn == m_choice.GetSortColumn() && !m_choice.IsSortDescending();
    if (m_choice.IsTable()) {
        if (!m_editing.ConfirmLeaving("sorting the rows")) {
            return;
        }
        // The data source sorts its table, however many rows it has (the
        // filter kept).
        const int nPreviousColumn = m_choice.GetSortColumn();
        const bool bPreviousDescending = m_choice.IsSortDescending();
        m_choice.SetSort(nColumn, bDescending);
        if (!m_listTable()) {
            m_choice.SetSort(nPreviousColumn, bPreviousDescending);
        }
        ShowSortIndicator();
        return;
    }
    // The rows of the user's own statement are sorted here; a listing that
    // runs stops first and its rows are sorted when it has ended.
    CListingChoice::CArrangement wanted = m_choice.GetArrangement();
    wanted.nSortColumn = nColumn;
    wanted.bDescending = bDescending;
    if (Choose(std::move(wanted))) {
        Sort();
    } else {
        ShowSortIndicator();
    }
}

void CRowsArranging::ApplyFilter(bool bAtOnce) {
    const std::vector<CODBCFieldInfo>& columns = m_choice.GetColumns();
    if (columns.empty() || m_model.columnCount() != static_cast<int>(columns.size())) {
        return;
    }
    // Every box read; a text that is no filter is said, and nothing is sent.
    std::vector<std::string> texts;
    std::shared_ptr<const CRowFilter> pFilter;
    const std::string refused = m_filterLine.Read(texts, pFilter);
    if (!refused.empty()) {
        m_choice.SetFilterRefused(refused + " Nothing was sent.");
        emit noteChanged();
        if (bAtOnce) {
            CMessageService::ShowPlain(m_choice.GetFilterRefused(), m_pOwner);
        }
        return;
    }
    m_choice.SetFilterRefused({});
    if (CListingChoice::SameFilters(pFilter, m_choice.GetFilter())) {
        m_choice.SetFilter(std::move(texts), m_choice.GetFilter());
        m_filterLine.ShowState();
        emit noteChanged();
        return;
    }
    if (m_choice.IsTable()) {
        // The data source filters its table, the sort kept.
        if (!m_editing.ConfirmLeaving("filtering the rows")) {
            m_filterLine.ShowTexts();
            emit noteChanged();
            return;
        }
        const CListingChoice::CArrangement before = m_choice.GetArrangement();
        m_choice.SetFilter(std::move(texts), std::move(pFilter));
        if (!m_listTable()) {
            // Refused by the data source (said): the filter listed before stays.
            m_choice.SetFilter(before.filterTexts, before.pFilter);
        }
        m_filterLine.ShowState();
        emit noteChanged();
        return;
    }
    // The rows of the user's own statement are filtered where they are; a
    // listing that runs stops first and its rows are filtered when it has ended.
    CListingChoice::CArrangement wanted = m_choice.GetArrangement();
    wanted.filterTexts = std::move(texts);
    wanted.pFilter = std::move(pFilter);
    if (Choose(std::move(wanted))) {
        Arrange(m_choice.GetFilter() ? "Filtering %s..." : std::string());
    } else {
        m_filterLine.ShowState();
    }
}

bool CRowsArranging::Choose(CListingChoice::CArrangement wanted) {
    if (!m_model.IsSorting()) {
        m_choice.KeepBefore(m_model.IsSorted());
    }
    m_choice.SetArrangement(std::move(wanted));
    if (!m_listing.IsListing()) {
        return true;
    }
    m_choice.SetArrangedWhenListed(true);
    m_listing.Stop();
    return false;
}

void CRowsArranging::Sort() {
    const int nColumn = m_choice.GetSortColumn();
    if (nColumn < 0 || nColumn >= m_model.columnCount()) {
        return;
    }
    Arrange({});
}

void CRowsArranging::Arrange(const std::string& note) {
    const int nColumn = m_choice.GetSortColumn();
    const bool bSort = nColumn >= 0 && nColumn < m_model.columnCount();
    if (!bSort && !m_choice.GetFilter()) {
        // Every row in the listing's order: nothing to work out.
        if (m_model.IsSorting()) {
            m_model.CancelSort();
            m_cancel.hide();
            m_listing.RestoreStatus(m_noteBefore);
        }
        m_model.ArrangeRows({});
        ShowSortIndicator();
        m_filterLine.ShowState();
        emit shown();
        return;
    }
    if (!m_model.IsSorting()) {
        m_noteBefore = m_listing.SaveStatus();
    }
    // The window keeps answering meanwhile; the rows show as they were until
    // they show filtered and sorted.
    m_model.StartArrange({m_choice.GetFilter(), bSort ? nColumn : -1, m_choice.IsSortDescending()},
                         [this, bSort](bool bDone) {
                             m_cancel.hide();
                             m_listing.RestoreStatus(m_noteBefore);
                             if (!bDone) {
                                 RestoreBefore();
                                 CMessageService::ShowPlain(
                                     bSort ? "The rows could not be sorted: there is not enough "
                                             "memory for it. They keep the order they had."
                                           : "The rows could not be filtered: there is not enough "
                                             "memory for it. They show as they did.",
                                     m_pOwner);
                             }
                             m_filterLine.ShowState();
                             emit shown();
                             emit ended();
                         });
    if (!note.empty()) {
        const auto nRows = m_model.GetListedRowCount();
        m_listing.SetStatus(
            FormatText(note, {std::to_string(nRows) + (nRows == 1 ? " row" : " rows")}));
    } else {
        const std::string column = m_model.GetColumns()[static_cast<std::size_t>(nColumn)].strName;
        const int nRows = m_model.GetRowCount();
        m_listing.SetStatus(
            FormatText("Sorting %s by %s...",
                       {std::to_string(nRows) + (nRows == 1 ? " row" : " rows"), column}));
    }
    m_cancel.setEnabled(true);
    m_cancel.show();
    ShowSortIndicator();
    emit noteChanged();
}

void CRowsArranging::RestoreBefore() {
    m_choice.RestoreBefore();
    m_filterLine.ShowTexts();
    ShowSortIndicator();
}

void CRowsArranging::Cancel() {
    if (!m_model.IsSorting()) {
        return;
    }
    m_model.CancelSort();
    m_cancel.hide();
    m_listing.RestoreStatus(m_noteBefore);
    // The rows keep the order and filter they have, and the headings and
    // the boxes say which.
    RestoreBefore();
    emit noteChanged();
}

void CRowsArranging::Drop() {
    if (m_model.IsSorting()) {
        m_model.CancelSort();
        m_cancel.hide();
    }
}

void CRowsArranging::ShowSortIndicator() {
    QHeaderView* pHeadings = m_list.horizontalHeader();
    const int nColumn = m_choice.GetSortColumn();
    const bool bShown = nColumn >= 0 && nColumn < m_model.columnCount();
    pHeadings->setSortIndicatorShown(bShown);
    if (bShown) {
        pHeadings->setSortIndicator(
            nColumn, m_choice.IsSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

}  // namespace kestrel
