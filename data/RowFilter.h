#pragma once
// What the filter line's boxes say, one box a column, all of them together
// (AND): read from the text typed, then either written as the WHERE clause of
// the table's listing (names quoted, values bound as parameters typed from
// the column's SQL type) or matched against the rows listed, where they are
// (the rows of the user's own statement). Qt-free.
//
// A box's text (blanks around it do not count):
//   NULL                  the value is NULL; !NULL or NOT NULL: it is not
//   = <> != < <= > >=     a comparison with the value after it ("=NULL" is
//                         the text NULL)
//   anything else         in a text column: the values that contain it, case
//                         ignored; with a * (any characters) or ? (one
//                         character) a pattern the whole value matches
//                         ("Ber*": the values that begin with Ber); \* and
//                         \? are those characters themselves. %, _ and the
//                         LIKE escape are taken literally. In a column of
//                         numbers, dates or times: the values equal to it.
// A number column's value must be a number, a date column's a date
// (2024-12-31), a time's 13:45[:30], a timestamp's a date with or without a
// time: anything else is refused with a message, and nothing is sent.

#include <sql.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CDatabase;
class CRowStore;

// How a column's values are filtered.
enum class FilterKind {
    Text,    // LIKE, and comparisons as texts
    Number,  // = and comparisons with a number
    Time,    // dates, times and timestamps: = and comparisons with one
    Other,   // = and comparisons with the value as typed (GUIDs, types Kestrel does not know)
    None,    // binary values: no filter
};
FilterKind FilterKindOf(SQLSMALLINT nSQLType);

enum class FilterOp {
    Like,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Null,
    NotNull
};

// The escape character of the LIKE patterns (a backslash would be an escape
// of MariaDB's string literals as well).
inline constexpr char kLikeEscape = '!';

// One column's filter.
struct CColumnFilter {
    int nColumn = 0;
    SQLSMALLINT nSQLType = SQL_UNKNOWN_TYPE;
    FilterOp op = FilterOp::Like;
    std::string value;  // compared with; for Like the pattern, escaped with kLikeEscape
};

// What a box's text says: a filter, none (an empty box), or why it cannot
// be one (strError, naming the column).
struct CParsedFilter {
    bool bFilter = false;
    CColumnFilter filter;
    std::string strError;
};
CParsedFilter ParseColumnFilter(int nColumn, const std::string& strColumn, SQLSMALLINT nSQLType,
                                std::string_view typed);

// The LIKE pattern of a text typed without an operator: "%text%", or the
// whole-value pattern of a text with * or ? (escaped with kLikeEscape).
std::string LikePatternOf(std::string_view typed);

// Several columns' filters, every one of which a row passes.
class CRowFilter {
public:
    explicit CRowFilter(std::vector<CColumnFilter> filters);

    bool IsEmpty() const { return m_filters.empty(); }
    const std::vector<CColumnFilter>& GetFilters() const { return m_filters; }

    // The condition of a table's listing: " WHERE a LIKE ? ESCAPE '!' AND b IS
    // NULL" (empty without filters) and its parameters. columns are the
    // listing's as the driver described them; names go in quoted as needed
    // (ExactSqlName), values as parameters. Text is matched with case
    // ignored: ILIKE on PostgreSQL, LIKE elsewhere (SQLite ignores the case
    // of ASCII letters, MariaDB's usual collations of every letter).
    std::string Where(const CDatabase& db, const std::vector<CODBCFieldInfo>& columns,
                      std::vector<CSqlParam>& params) const;

    // Whether a row passes, from its cells (texts, and which are NULL).
    bool Matches(const std::string_view* pCells, const bool* pNulls) const;

private:
    struct CCompiled;
    std::vector<CColumnFilter> m_filters;
    std::shared_ptr<const std::vector<CCompiled>> m_pCompiled;
};

// The values as they show of the stored rows whose cells show other than
// listed (changed, pending or saved), by stored row.
using CChangedValues = std::unordered_map<std::size_t, std::vector<std::optional<std::string>>>;

// The stored rows among the first nRows that pass the filter, in their
// order. Throws CSortCancelled (RowOrder.h) as soon as *pCancel is set.
std::vector<std::uint32_t> MatchRows(const CRowStore& store, std::size_t nRows,
                                     const CRowFilter& filter, const CChangedValues* pChanged,
                                     const std::atomic<bool>* pCancel);

}  // namespace kestrel
