#pragma once
// A table listed in pages by its key, for data sources whose driver holds a
// whole result in memory from the moment the statement executes (MariaDB's
// Connector/ODBC): the first page is
//
//   select * from <table> ORDER BY k1, k2 LIMIT n
//
// and each next one begins after the last row of the one before, the key's
// values bound as parameters, the row-value comparison written out so that
// every engine takes it:
//
//   ... WHERE (k1 > ?) OR (k1 = ? AND k2 > ?) ORDER BY k1, k2 LIMIT n
//
// So the first rows come after one small page, and no more than a page (two
// where the next is read ahead, CPageAhead) is ever held by the driver beside
// the rows listed. The key is the primary key,
// else a unique index whose columns are all NOT NULL; its columns must be of
// types whose text reads back exactly (integers, decimals, characters, dates
// and times: no floating point, binary or long types). A table without such a
// key, and any statement of the user's, are read as they are.
//
// The rows come in the key's order. A row that changes between two pages is
// read as the table is when its page is read: a row added behind the last key
// read is not listed, one whose key moves past it may be listed twice.
//
// No Qt: CMODBC opens the first page, the Data page's listing reads the next
// ones (on the connection's worker).

#include <sql.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "db/CCatalogReader.h"
#include "db/CIndexInfo.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CConnection;
class CGenRecordset;

class CKeyPages {
public:
    // When tables are listed by key: where the driver holds whole results
    // (Auto), always (where a key allows it), or never.
    enum class Policy { Auto, Always, Never };
    static Policy SetPolicy(Policy policy);  // returns the previous one
    static Policy GetPolicy();
    // Rows of the first page and of each one after it (0 restores the defaults).
    static void SetPageRows(std::size_t nFirst, std::size_t nNext);

    // True when the connection's driver reads the whole result of a statement
    // when it executes (and has no option that streams): MariaDB's and
    // MySQL's Connector/ODBC, SQLite's driver where the data source turns its
    // stepping (StepAPI) off. PostgreSQL streams through Kestrel's own cursor;
    // other drivers are not known to hold results, and their SQL may have no LIMIT.
    static bool DriverHoldsWholeResults(const CConnection& connection);

    // Opens a table's rows in rs: by key (rs's key pages set) where the policy
    // and the table allow it, else strSelect ("select * from <table>") as it
    // is. indices are the table's index rows (SQLStatistics); readPrimaryKey
    // gives the primary key's columns in key order, readColumns the table's
    // columns as the catalog lists them (each called only when a key is
    // looked for). Runs on the worker; throws as CRecordset::Open does.
    static void OpenTableRows(CGenRecordset& rs, const std::string& strSelect,
                              const std::vector<CIndexInfo>& indices,
                              const std::function<std::vector<std::string>()>& readPrimaryKey,
                              const std::function<std::vector<CColumnTypeName>()>& readColumns);

    // The key's columns in the result, in key order.
    const std::vector<short>& GetKeyColumns() const { return m_aKeyColumns; }
    std::size_t GetFirstPageRows() const { return m_nFirstRows; }
    std::size_t GetPageRows() const { return m_nPageRows; }
    // Opens in rs the page after the row whose key's texts are given (one per
    // key column); rs is a fresh recordset on the same connection.
    void OpenNextPage(CGenRecordset& rs, const std::vector<std::string>& lastKey) const;
    // Pages as ranges of keys, for reading a page ahead (CPageAhead): the key
    // of the page's last row, found first (the page's rows-th key after the
    // one given, nothing when fewer are left); the rows after one key up to
    // and including another; and every row after a key (the last page).
    bool HasRanges() const { return !m_strBoundSql.empty(); }
    const std::string& GetBoundSql() const { return m_strBoundSql; }
    const std::string& GetRangeSql() const { return m_strRangeSql; }
    const std::string& GetRestSql() const { return m_strRestSql; }
    // The parameters of "after the row whose key's texts are given", in the
    // order the conditions above take them.
    std::vector<CSqlParam> AfterKeyParams(const std::vector<std::string>& key) const;

private:
    struct CKeyColumn {
        std::string strName;  // as the catalog names it
        SQLSMALLINT nSQLType = SQL_UNKNOWN_TYPE;
        SQLULEN nColumnSize = 0;
        SQLSMALLINT nDecimalDigits = 0;
    };
    std::vector<CKeyColumn> m_aKey;
    std::vector<short> m_aKeyColumns;
    std::size_t m_nFirstRows = 0;
    std::size_t m_nPageRows = 0;
    std::string m_strNextSql;
    std::string m_strBoundSql;
    std::string m_strRangeSql;
    std::string m_strRestSql;
};

}  // namespace kestrel
