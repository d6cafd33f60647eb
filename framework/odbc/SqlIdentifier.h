#pragma once
// How names go into statements. A plain identifier, a quoted identifier or a
// dotted chain of those goes in as it is; anything else is quoted with the data
// source's identifier quote, embedded quote characters doubled. So no name can
// add to or end a statement.

#include <string>
#include <string_view>

namespace kestrel {

// How a data source stores unquoted identifiers (SQLGetInfo SQL_IDENTIFIER_CASE).
enum class IdentifierCase { Upper, Lower, Sensitive, Mixed };

// Letters (any byte above 127 counts as one), digits, '_' and '$'; not starting
// with a digit or '$'.
bool IsPlainIdentifier(std::string_view name);

// True for a word SQL reserves (SELECT, ORDER, GROUP, ...; any case): as a
// name it stands in a statement only quoted.
bool IsReservedWord(std::string_view name);

// One identifier enclosed in the data source's quote character, with embedded
// quote characters doubled.
bool IsQuotedIdentifier(std::string_view name, std::string_view quote);

// Parts separated by '.', each plain or quoted.
bool IsIdentifierChain(std::string_view name, std::string_view quote);

// Always quotes: quote + name (quotes doubled) + quote. A blank quote (the data
// source supports none) falls back to the SQL standard's double quote.
std::string QuoteIdentifier(std::string_view name, std::string_view quote);

// The name as it goes into a statement by the rule above.
std::string SqlName(std::string_view name, std::string_view quote);

// True when folding by `folding` would change a plain name (e.g. "Orders" on a
// data source that folds to lower case).
bool WouldFold(std::string_view name, IdentifierCase folding);

// The bare name of a single quoted identifier (quotes removed, doubled quotes
// undone); any other text unchanged.
std::string BareName(std::string_view name, std::string_view quote);

// The table of the first FROM clause of a statement (the identifier chain after
// the keyword), or empty when there is none.
std::string TableOfFromClause(std::string_view statement, std::string_view quote);

}  // namespace kestrel
