#include "data/CListingChoice.h"

#include <algorithm>

#include "data/RowFilter.h"
#include "db/CMODBC.h"
#include "db/SortOrder.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

std::string CListingChoice::SelectAllText(CMODBC* pDB, const CTableName& table) {
    return FormatText("SELECT * FROM %s",
                      {pDB != nullptr ? pDB->TableForSql(table) : table.m_strName});
}

bool CListingChoice::SameFilters(const std::shared_ptr<const CRowFilter>& a,
                                 const std::shared_ptr<const CRowFilter>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return std::equal(a->GetFilters().begin(), a->GetFilters().end(), b->GetFilters().begin(),
                      b->GetFilters().end(), [](const CColumnFilter& x, const CColumnFilter& y) {
                          return x.nColumn == y.nColumn && x.op == y.op && x.value == y.value;
                      });
}

void CListingChoice::SetListed(std::string statement, std::vector<CSqlParam> params, bool bTable) {
    m_strStatement = std::move(statement);
    m_params = std::move(params);
    m_bTable = bTable;
}

void CListingChoice::ForgetListed() {
    m_strStatement.clear();
    m_params.clear();
    m_bTable = false;
    m_columns.clear();
}

std::string CListingChoice::StatementForText(CMODBC& db, const std::string& text, bool& bPageTable,
                                             std::vector<CSqlParam>& params) const {
    bPageTable = false;
    params.clear();
    if (text.empty() || text == SelectAllText(&db, m_table)) {
        bPageTable = true;
        return SelectAllText(&db, m_table);
    }
    // The page's table as listed now (filtered and sorted by the data source)
    // stays the page's table, its filter's values with it.
    if (m_bTable && text == m_strStatement) {
        bPageTable = true;
        params = m_params;
        return text;
    }
    // A name of the table list is that table, whatever its name reads as.
    if (const CTableName* pListed = db.FindListedTable(text)) {
        bPageTable = *pListed == m_table;
        return SelectAllText(&db, *pListed);
    }
    if (CMODBC::IsStatementText(text)) {
        return text;  // the user's own statement, run as typed
    }
    const CTableName typed = CTableName::Typed(text);
    bPageTable = typed == m_table;
    return SelectAllText(&db, typed);
}

std::string CListingChoice::TableStatement(CMODBC& db, std::vector<CSqlParam>& params) const {
    params.clear();
    std::string statement = SelectAllText(&db, m_table);
    if (m_arrangement.pFilter) {
        statement += m_arrangement.pFilter->Where(db, m_columns, params);
    }
    if (IsColumn(m_arrangement.nSortColumn)) {
        // The name the driver described is exact: always quoted, so that a
        // column named like a keyword ("order") or holding quotes sorts as
        // well. NULL comes first ascending and last descending on every engine.
        statement +=
            " ORDER BY " +
            OrderByColumn(
                db,
                QuoteIdentifier(
                    m_columns[static_cast<std::size_t>(m_arrangement.nSortColumn)].m_strName,
                    db.GetIdentifierQuote()),
                m_arrangement.bDescending);
    }
    return statement;
}

void CListingChoice::SetSort(int nColumn, bool bDescending) {
    m_arrangement.nSortColumn = nColumn;
    m_arrangement.bDescending = bDescending;
}

void CListingChoice::SetFilter(std::vector<std::string> texts,
                               std::shared_ptr<const CRowFilter> pFilter) {
    m_arrangement.filterTexts = std::move(texts);
    m_arrangement.pFilter = std::move(pFilter);
}

void CListingChoice::ForgetSort() {
    SetSort(-1, false);
    m_bArrangeWhenListed = false;
}

void CListingChoice::ForgetFilter() {
    SetFilter({}, nullptr);
    m_before.filterTexts.clear();
    m_before.pFilter.reset();
    m_strFilterRefused.clear();
}

void CListingChoice::KeepBefore(bool bSorted) {
    m_before = m_arrangement;
    if (!bSorted) {
        m_before.nSortColumn = -1;
    }
}

}  // namespace kestrel
