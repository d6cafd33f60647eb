#pragma once
// What the Data page lists, and how: its table, the statement of the rows
// listed with its parameters (the filter's values), whether those rows are the
// table itself, their columns, and the sort and filter chosen for them (with
// those shown before a sort or filter of a statement's rows that runs). From
// these come the statements: what a text of the Select box runs, and the
// page's table listed with its filter and sort.

#include <memory>
#include <string>
#include <vector>

#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CMODBC;
class CRowFilter;

class CListingChoice {
public:
    // A sort (the column, -1 for none) and a filter: the filter line's texts and
    // what they say (nullptr: no filter).
    struct CArrangement {
        int nSortColumn = -1;
        bool bDescending = false;
        std::vector<std::string> filterTexts;
        std::shared_ptr<const CRowFilter> pFilter;
    };

    // The statement "SELECT * FROM <table>" (the table as pDB names it in SQL).
    static std::string SelectAllText(CMODBC* pDB, const CTableName& table);
    // True when both say the same filter (or neither is one).
    static bool SameFilters(const std::shared_ptr<const CRowFilter>& a,
                            const std::shared_ptr<const CRowFilter>& b);

    // The page's table.
    void SetTable(CTableName table) { m_table = std::move(table); }
    const CTableName& GetTable() const { return m_table; }

    // The rows listed: their statement, its parameters, whether they are the
    // page's table itself, and their columns.
    void SetListed(std::string statement, std::vector<CSqlParam> params, bool bTable);
    void SetColumns(std::vector<CODBCFieldInfo> columns) { m_columns = std::move(columns); }
    // Nothing listed: no statement, no columns.
    void ForgetListed();
    const std::string& GetStatement() const { return m_strStatement; }
    const std::vector<CSqlParam>& GetParams() const { return m_params; }
    bool IsTable() const { return m_bTable; }
    const std::vector<CODBCFieldInfo>& GetColumns() const { return m_columns; }
    // True when the column is one of the rows listed.
    bool IsColumn(int nColumn) const {
        return nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_columns.size();
    }

    // The statement the box's text runs, whether it lists the page's table, and
    // its parameters (those of the rows listed, when it is their statement).
    std::string StatementForText(CMODBC& db, const std::string& text, bool& bPageTable,
                                 std::vector<CSqlParam>& params) const;
    // The page's table listed with the filter and the sort: SELECT * FROM t
    // [WHERE ...] [ORDER BY ...], the filter's values in params.
    std::string TableStatement(CMODBC& db, std::vector<CSqlParam>& params) const;

    // The sort and filter chosen.
    const CArrangement& GetArrangement() const { return m_arrangement; }
    int GetSortColumn() const { return m_arrangement.nSortColumn; }
    bool IsSortDescending() const { return m_arrangement.bDescending; }
    const std::vector<std::string>& GetFilterTexts() const { return m_arrangement.filterTexts; }
    const std::shared_ptr<const CRowFilter>& GetFilter() const { return m_arrangement.pFilter; }
    void SetSort(int nColumn, bool bDescending);
    void SetFilter(std::vector<std::string> texts, std::shared_ptr<const CRowFilter> pFilter);
    void SetArrangement(CArrangement arrangement) { m_arrangement = std::move(arrangement); }
    // No sort (and none of a statement's rows once listed).
    void ForgetSort();
    // No filter, none shown before, no refused text.
    void ForgetFilter();

    // A statement's rows are filtered and sorted when their listing ends.
    bool IsArrangedWhenListed() const { return m_bArrangeWhenListed; }
    void SetArrangedWhenListed(bool bArrange) { m_bArrangeWhenListed = bArrange; }

    // What showed before a filter or sort of a statement's rows that runs (the
    // sort only when the rows showed sorted); put back when it is cancelled or
    // fails, forgotten when the rows are arranged anew once listed.
    void KeepBefore(bool bSorted);
    void RestoreBefore() { m_arrangement = m_before; }
    void ForgetBefore() { m_before = CArrangement(); }

    // Why a box's text is no filter (said in the note; empty: none is refused).
    const std::string& GetFilterRefused() const { return m_strFilterRefused; }
    void SetFilterRefused(std::string refused) { m_strFilterRefused = std::move(refused); }

private:
    CTableName m_table;                     // the page's table
    std::string m_strStatement;             // the statement of the rows listed
    std::vector<CSqlParam> m_params;        // ... and its parameters
    bool m_bTable = false;                  // the rows listed are the page's table itself
    std::vector<CODBCFieldInfo> m_columns;  // the columns of the rows listed
    CArrangement m_arrangement;             // the sort and filter chosen
    CArrangement m_before;                  // shown before the filter or sort that runs
    bool m_bArrangeWhenListed = false;
    std::string m_strFilterRefused;
};

}  // namespace kestrel
