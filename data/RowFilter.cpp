/*
 * Turns the text typed for a column into a filter and applies it in one of two ways.
 * ParseColumnFilter checks the text against the column's SQL type and yields either a condition or
 * a message. CRowFilter holds the conditions, joined by AND: Where writes them as SQL with
 * parameters for the data source, while MatchRows runs Matches over the rows of a store in memory.
 * Both ways work from the same operator and value text, and the LIKE pattern is made once, at
 * parsing.
 */
#include "data/RowFilter.h"

#include <sqlext.h>

#include <algorithm>
#include <optional>

#include "data/CRowStore.h"
#include "data/RowOrder.h"
#include "data/TextMatch.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Only these four ASCII characters count, whatever the locale; a no-break space stays part of the
// value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns a view into the caller's characters, so these must outlive it. A text of blanks alone
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits from pos on: how many (pos moves past them).
std::size_t Digits(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos - start;
}

// The integer types, BIT among them: a filter of one takes a whole number.
bool IsWholeNumberType(SQLSMALLINT nType) {
    return nType == SQL_BIT || IsIntegerType(nType);
}

// Takes the ODBC 3 code as well as the older ODBC 2 one.
bool IsDateType(SQLSMALLINT nType) {
    return nType == SQL_TYPE_DATE || nType == SQL_DATE;
}

bool IsTimeOfDayType(SQLSMALLINT nType) {
    return nType == SQL_TYPE_TIME || nType == SQL_TIME;
}

// A number as the column takes it: an integer for the integer types, a
// decimal for DECIMAL and NUMERIC, with an exponent too for floating point.
bool IsNumberText(std::string_view text, SQLSMALLINT nType) {
    // One pass from left to right: pos must stand at the end of the text when the rules of the
    // type are through. Only the form is checked, not whether the number fits the column.
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    std::size_t nDigits = Digits(text, pos);
    if (IsWholeNumberType(nType)) {
        // For an integer column 12.5 stops at the point, with pos 2 of 4, and is refused.
        return nDigits > 0 && pos == text.size();
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        nDigits += Digits(text, pos);
    }
    // Digits before and after the point are counted together, so "5." and ".5" pass while "." or a
    // sign alone does not.
    if (nDigits == 0) {
        return false;
    }
    // An exponent needs at least one digit: 1e5 and 1E-5 pass, 1e does not. In a DECIMAL column
    // pos stays at the e, and the last test refuses the text.
    if (IsFloatType(nType) && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        if (Digits(text, pos) == 0) {
            return false;
        }
    }
    return pos == text.size();
}

// nDigits digits at pos whose value lies within [nLow, nHigh].
bool Field(std::string_view text, std::size_t& pos, std::size_t nDigits, int nLow, int nHigh) {
    // Tested before the loop, which could otherwise read past the end of the text.
    if (pos + nDigits > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < nDigits; ++i) {
        if (!IsDigit(text[pos + i])) {
            return false;
        }
        value = value * 10 + (text[pos + i] - '0');
    }
    // pos moves only when every digit was there, though also when the value is then out of range:
    // 13 read as a month is passed over and gives false.
    pos += nDigits;
    return value >= nLow && value <= nHigh;
}

// Leaves pos alone when c is not there, so a caller may try another character at the same place,
// as IsTimeText does with the blank and the T.
bool Separator(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// 2024-12-31
bool ReadDate(std::string_view text, std::size_t& pos) {
    // Each field is held to its own range, without regard to the others: the day may be 1 to 31 in
    // any month.
    return Field(text, pos, 4, 0, 9999) && Separator(text, pos, '-') &&
           Field(text, pos, 2, 1, 12) && Separator(text, pos, '-') && Field(text, pos, 2, 1, 31);
}

// 13:45, 13:45:30, 13:45:30.25
bool ReadTime(std::string_view text, std::size_t& pos) {
    if (!(Field(text, pos, 2, 0, 23) && Separator(text, pos, ':') && Field(text, pos, 2, 0, 59))) {
        return false;
    }
    // Seconds may be missing, and a fraction can follow only them. 13:45:30. with nothing after
    // the point is refused; 60 is allowed as a second.
    if (Separator(text, pos, ':')) {
        if (!Field(text, pos, 2, 0, 60)) {
            return false;
        }
        if (Separator(text, pos, '.') && Digits(text, pos) == 0) {
            return false;
        }
    }
    return true;
}

bool IsTimeText(std::string_view text, SQLSMALLINT nType) {
    std::size_t pos = 0;
    if (IsDateType(nType)) {
        // Reading must end with the text: a date column refuses 2024-12-31 13:45, because pos
        // stops at 10 with the time still to come.
        return ReadDate(text, pos) && pos == text.size();
    }
    if (IsTimeOfDayType(nType)) {
        return ReadTime(text, pos) && pos == text.size();
    }
    // A timestamp: a date, and a time after a blank or a T.
    if (!ReadDate(text, pos)) {
        return false;
    }
    // A date alone will do for a timestamp column.
    if (pos == text.size()) {
        return true;
    }
    return (Separator(text, pos, ' ') || Separator(text, pos, 'T')) && ReadTime(text, pos) &&
           pos == text.size();
}

// What a number column, a date or time column is to hold, for the message.
std::string Wanted(SQLSMALLINT nType) {
    // Asked before the number kind, which takes in the integer types too and would give them the
    // looser wording.
    if (IsWholeNumberType(nType)) {
        return "a whole number";
    }
    if (FilterKindOf(nType) == FilterKind::Number) {
        return "a number";
    }
    if (IsDateType(nType)) {
        return "a date written as 2024-12-31";
    }
    if (IsTimeOfDayType(nType)) {
        return "a time written as 13:45 or 13:45:30";
    }
    return "a date written as 2024-12-31, with or without a time (2024-12-31 13:45:30)";
}

const char* OperatorText(FilterOp op) {
    switch (op) {
        case FilterOp::Equal:
            return "=";
        case FilterOp::NotEqual:
            return "<>";
        case FilterOp::Less:
            return "<";
        case FilterOp::LessEqual:
            return "<=";
        case FilterOp::Greater:
            return ">";
        case FilterOp::GreaterEqual:
            return ">=";
        // Null, NotNull and Like have no sign here; Where writes them itself before it comes to
        // this function.
        default:
            return "";
    }
}

// Upper-case ASCII, blanks within collapsed to one: how NULL and NOT NULL are told.
std::string Keyword(std::string_view text) {
    // Leading blanks are dropped because word is still empty then, and a run within becomes one:
    // "not   null" gives NOT NULL. A blank at the end would stay, so the text must come trimmed.
    std::string word;
    for (const char c : text) {
        if (IsBlank(c)) {
            if (!word.empty() && word.back() != ' ') {
                word.push_back(' ');
            }
        } else {
            word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        }
    }
    return word;
}

bool IsWildcardAt(std::string_view text, std::size_t i) {
    // A backslash just before takes the special meaning away. The test for i == 0 keeps the look
    // back inside the text.
    return (text[i] == '*' || text[i] == '?') && (i == 0 || text[i - 1] != '\\');
}

}  // namespace

// What falls through to Other can still be filtered, but ParseColumnFilter passes its value on
// without checking the form.
FilterKind FilterKindOf(SQLSMALLINT nSQLType) {
    if (IsCharType(nSQLType)) {
        return FilterKind::Text;
    }
    if (IsBinaryType(nSQLType)) {
        return FilterKind::None;
    }
    if (nSQLType == SQL_BIT || IsNumberType(nSQLType)) {
        return FilterKind::Number;
    }
    if (IsDateTimeType(nSQLType)) {
        return FilterKind::Time;
    }
    return FilterKind::Other;
}

// Without a wildcard the text may stand anywhere in the value: ab gives %ab%. A single * or ?
// makes the pattern cover the whole value instead: ab* gives ab%, which only values beginning with
// ab match.
std::string LikePatternOf(std::string_view typed) {
    bool bWild = false;
    for (std::size_t i = 0; i < typed.size() && !bWild; ++i) {
        bWild = IsWildcardAt(typed, i);
    }
    std::string pattern = bWild ? "" : "%";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '\\' && i + 1 < typed.size() && (typed[i + 1] == '*' || typed[i + 1] == '?')) {
            // The step over the backslash keeps it out of the pattern. The character needs no
            // escape, since * and ? mean nothing to LIKE.
            pattern.push_back(typed[++i]);  // \* and \? are those characters
        } else if (bWild && c == '*') {
            pattern.push_back('%');
        } else if (bWild && c == '?') {
            pattern.push_back('_');
        } else {
            // LIKE's own signs, and the escape character itself, were typed as plain text and must
            // be escaped to stay so. With E for the escape character, 50% becomes %50E%%.
            if (c == '%' || c == '_' || c == kLikeEscape) {
                pattern.push_back(kLikeEscape);
            }
            pattern.push_back(c);
        }
    }
    if (!bWild) {
        pattern.push_back('%');
    }
    return pattern;
}

// bFilter is set only where a filter results and strError only where the text is refused. A blank
// text sets neither: the column is simply not filtered.
CParsedFilter ParseColumnFilter(int nColumn, const std::string& strColumn, SQLSMALLINT nSQLType,
                                std::string_view typed) {
    CParsedFilter parsed;
    const std::string_view text = Trimmed(typed);
    if (text.empty()) {
        return parsed;
    }
    const FilterKind kind = FilterKindOf(nSQLType);
    // Comes before the words and operators, so even NULL is refused for a binary column.
    if (kind == FilterKind::None) {
        parsed.strError =
            FormatText("The column %s holds binary values, which cannot be filtered.", {strColumn});
        return parsed;
    }
    CColumnFilter& filter = parsed.filter;
    filter.nColumn = nColumn;
    filter.nSQLType = nSQLType;
    const std::string keyword = Keyword(text);
    // Taken as a test for NULL in a text column too. To find the word itself, =NULL is typed: it
    // is no keyword, and the operator makes it an ordinary value.
    if (keyword == "NULL" || keyword == "!NULL" || keyword == "NOT NULL" || keyword == "! NULL") {
        filter.op = keyword == "NULL" ? FilterOp::Null : FilterOp::NotNull;
        parsed.bFilter = true;
        return parsed;
    }
    // The first sign that fits wins, so the two-character ones must stand first: with < ahead, <=5
    // would be read as Less with the value "=5".
    static const struct {
        const char* lpszText;
        FilterOp op;
    } kOperators[] = {{">=", FilterOp::GreaterEqual}, {"<=", FilterOp::LessEqual},
                      {"<>", FilterOp::NotEqual},     {"!=", FilterOp::NotEqual},
                      {"=", FilterOp::Equal},         {">", FilterOp::Greater},
                      {"<", FilterOp::Less}};
    std::optional<FilterOp> op;
    std::string_view value = text;
    for (const auto& entry : kOperators) {
        const std::string_view sign(entry.lpszText);
        if (text.substr(0, sign.size()) == sign) {
            op = entry.op;
            value = Trimmed(text.substr(sign.size()));
            if (value.empty()) {
                parsed.strError =
                    FormatText("The filter of %s needs a value after %s.", {strColumn, sign});
                return parsed;
            }
            break;
        }
    }
    // Only a text column without an operator gets a pattern. After an operator the value is taken
    // literally, so =a* looks for a* itself.
    if (!op && kind == FilterKind::Text) {
        filter.op = FilterOp::Like;
        filter.value = LikePatternOf(text);
        parsed.bFilter = true;
        return parsed;
    }
    // Without an operator the value must be equal: 5 in a number column means =5.
    filter.op = op.value_or(FilterOp::Equal);
    filter.value = std::string(value);
    if ((kind == FilterKind::Number && !IsNumberText(value, nSQLType)) ||
        (kind == FilterKind::Time && !IsTimeText(value, nSQLType))) {
        // The filter's fields are filled by now although the text is refused, so a caller must go
        // by bFilter or strError.
        parsed.strError = FormatText("The filter of %s needs %s: \u201C%s\u201D is not one.",
                                     {strColumn, Wanted(nSQLType), value});
        return parsed;
    }
    parsed.bFilter = true;
    return parsed;
}

// A filter made ready for the rows: its LIKE pattern compiled, the sort's
// comparison for the column's type.
struct CRowFilter::CCompiled {
    CColumnFilter filter;
    CLikePattern like;
    SortKind kind = SortKind::Text;
};

// Patterns are compiled and sort kinds looked up once here, so that Matches need not do it for
// each row.
CRowFilter::CRowFilter(std::vector<CColumnFilter> filters) : m_filters(std::move(filters)) {
    auto pCompiled = std::make_shared<std::vector<CCompiled>>();
    // Must read m_filters: the parameter of nearly the same name was moved from in the initializer
    // list.
    for (const CColumnFilter& filter : m_filters) {
        CCompiled compiled;
        compiled.filter = filter;
        compiled.kind = SortKindOf(filter.nSQLType);
        if (filter.op == FilterOp::Like) {
            compiled.like = CLikePattern(filter.value, kLikeEscape);
        }
        pCompiled->push_back(std::move(compiled));
    }
    m_pCompiled = std::move(pCompiled);
}

// The question marks and params go in step: each condition with a value adds one of both, in the
// same order, and a NULL test adds neither. Price >= 5 with Name NULL gives WHERE Price >= ? AND
// Name IS NULL and one parameter. Without conditions the result is empty, so it can follow a
// statement as it is. Entries already in params stay in front.
std::string CRowFilter::Where(const CDatabase& db, const std::vector<CODBCFieldInfo>& columns,
                              std::vector<CSqlParam>& params) const {
    std::string where;
    // PostgreSQL's LIKE tells upper from lower case; its ILIKE does not.
    const bool bPostgres = EqualsNoCase(db.GetDbmsName(), "PostgreSQL");
    for (const CColumnFilter& filter : m_filters) {
        if (filter.nColumn < 0 || static_cast<std::size_t>(filter.nColumn) >= columns.size()) {
            continue;
        }
        const CODBCFieldInfo& column = columns[static_cast<std::size_t>(filter.nColumn)];
        where += where.empty() ? " WHERE " : " AND ";
        where += db.ExactSqlName(column.m_strName);
        if (filter.op == FilterOp::Null || filter.op == FilterOp::NotNull) {
            where += filter.op == FilterOp::Null ? " IS NULL" : " IS NOT NULL";
            continue;
        }
        if (filter.op == FilterOp::Like) {
            where += FormatText(bPostgres ? " ILIKE ? ESCAPE '%s'" : " LIKE ? ESCAPE '%s'",
                                {std::string(1, kLikeEscape)});
        } else {
            where += FormatText(" %s ?", {OperatorText(filter.op)});
        }
        // Typed as the column is, large enough for the value as typed.
        CSqlParam param;
        // The value travels as a parameter and not in the SQL text, so a quote in it needs no
        // treatment.
        param.value = filter.value;
        param.nSQLType = column.m_nSQLType == SQL_UNKNOWN_TYPE ? SQL_VARCHAR : column.m_nSQLType;
        const std::size_t nLength = std::max<std::size_t>(filter.value.size(), 1);
        // A text column's own length is no measure here, because the pattern can be longer: abc
        // for a column of 3 characters becomes %abc%, which needs 5.
        if (IsCharType(column.m_nSQLType) || column.m_nPrecision == 0) {
            param.nColumnSize = nLength;
        } else {
            // The larger of the two: 1234567 typed for a precision of 5 gives 7, while 12.5 for a
            // precision of 10 gives 10.
            param.nColumnSize = std::max<SQLULEN>(column.m_nPrecision, nLength);
        }
        if (!IsCharType(column.m_nSQLType) && !IsFloatType(column.m_nSQLType)) {
            // The digits after the point as typed, so that none is cut.
            const std::size_t point = filter.value.find('.');
            // For 12.375 the point is at 2 and the size is 6, so the fraction has 6 - 2 - 1 = 3
            // digits; a column of scale 2 then gets 3.
            const auto nFraction = static_cast<SQLSMALLINT>(
                point == std::string::npos ? 0 : filter.value.size() - point - 1);
            param.nDecimalDigits = std::max(column.m_nScale, nFraction);
        }
        params.push_back(std::move(param));
    }
    return where;
}

// Every condition must hold, and the first that fails ends the test; without conditions each row
// passes. Both arrays are indexed by nColumn with no range check, so they must reach the highest
// column filtered.
bool CRowFilter::Matches(const std::string_view* pCells, const bool* pNulls) const {
    // Worked out at the first call and kept for the run of the program, as this is called once per
    // row.
    static const bool s_bAsciiFast = AsciiFoldsPlainly();
    for (const CCompiled& compiled : *m_pCompiled) {
        const CColumnFilter& filter = compiled.filter;
        const auto c = static_cast<std::size_t>(filter.nColumn);
        const bool bNull = pNulls[c];
        if (filter.op == FilterOp::Null || filter.op == FilterOp::NotNull) {
            // With Null wanted a filled cell fails, with NotNull an empty one: the right side is
            // true for Null alone.
            if (bNull != (filter.op == FilterOp::Null)) {
                return false;
            }
            continue;
        }
        // Holds for NotEqual as well: <>5 leaves out the rows where the column is NULL.
        if (bNull) {
            return false;  // NULL matches no value, as in SQL
        }
        if (filter.op == FilterOp::Like) {
            if (!compiled.like.Matches(pCells[c])) {
                return false;
            }
            continue;
        }
        // Compares by the column's sort kind, the sign of the result saying which value comes
        // first; the operators below only read that sign.
        const int nOrder = CompareSortValues(compiled.kind, pCells[c], filter.value, s_bAsciiFast);
        bool bPasses = false;
        switch (filter.op) {
            case FilterOp::Equal:
                bPasses = nOrder == 0;
                break;
            case FilterOp::NotEqual:
                bPasses = nOrder != 0;
                break;
            case FilterOp::Less:
                bPasses = nOrder < 0;
                break;
            case FilterOp::LessEqual:
                bPasses = nOrder <= 0;
                break;
            case FilterOp::Greater:
                bPasses = nOrder > 0;
                break;
            case FilterOp::GreaterEqual:
                bPasses = nOrder >= 0;
                break;
            default:
                break;
        }
        if (!bPasses) {
            return false;
        }
    }
    return true;
}

// Gives the numbers of the matching rows in the store's order, looking at no more than the first
// nRows. The store and pChanged must hold still meanwhile, as the cells are views and not copies.
std::vector<std::uint32_t> MatchRows(const CRowStore& store, std::size_t nRows,
                                     const CRowFilter& filter, const CChangedValues* pChanged,
                                     const std::atomic<bool>* pCancel) {
    const auto nColumns = static_cast<std::size_t>(std::max(store.GetColumnCount(), 0));
    std::vector<std::string_view> cells(nColumns);
    // A plain array, because a vector of bool packs its values as bits and has no bool pointer to
    // hand out.
    std::unique_ptr<bool[]> nulls(new bool[std::max<std::size_t>(nColumns, 1)]);
    std::vector<std::uint32_t> rows;
    for (std::size_t r = 0; r < nRows && r < store.GetRowCount(); ++r) {
        // True for row 0 and then every 16384th row, so the flag costs little to watch and one set
        // beforehand stops the run at once. The exception drops the matches found so far.
        if ((r & 0x3FFF) == 0 && pCancel != nullptr && pCancel->load(std::memory_order_relaxed)) {
            throw CSortCancelled();
        }
        store.GetRowCells(r, cells.data(), nulls.get());
        if (pChanged != nullptr) {
            if (const auto changed = pChanged->find(r); changed != pChanged->end()) {
                // Values changed but still apart from the store are laid over the stored cells, so
                // a row is judged by what it holds after the change.
                for (std::size_t c = 0; c < nColumns && c < changed->second.size(); ++c) {
                    const std::optional<std::string>& value = changed->second[c];
                    // A changed value without content means NULL; an empty string is a value and
                    // stays one.
                    nulls[c] = !value;
                    cells[c] = value ? std::string_view(*value) : std::string_view();
                }
            }
        }
        if (filter.Matches(cells.data(), nulls.get())) {
            rows.push_back(static_cast<std::uint32_t>(r));
        }
    }
    return rows;
}

}  // namespace kestrel
