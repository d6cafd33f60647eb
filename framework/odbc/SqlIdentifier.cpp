/*
 * Recognises, quotes and unquotes SQL identifiers, and finds the table a statement reads from.
 * PartLength measures one plain or quoted name at the start of a text, and the tests for quoted
 * names and chains, SqlName and TableOfFromClause build on it. Functions that take a quote pass it
 * through EffectiveQuote, directly or by way of PartLength, and use only its first character. An
 * opening bracket closes with the other bracket; other quotes close with themselves. Inside quotes
 * a doubled closing character stands for one.
 */
#include "framework/odbc/SqlIdentifier.h"

#include <algorithm>

#include <cctype>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Bytes from 0x80 up count as letters, so names with UTF-8 characters pass byte by byte. The
// parameter is unsigned because std::isalpha must not be given a negative value.
bool IsLetter(unsigned char c) {
    return std::isalpha(c) != 0 || c == '_' || c >= 0x80;
}
// Digits and the dollar sign are allowed only after the first character: a1 is a name, 1a is not.
bool IsIdentChar(unsigned char c) {
    return IsLetter(c) || std::isdigit(c) != 0 || c == '$';
}

std::string EffectiveQuote(std::string_view quote) {
    // An ODBC driver reports a blank when it has no identifier quoting; the standard double quote
    // is used then. The result is never empty, so callers may read q[0].
    if (quote.empty() || quote == " ") {
        return "\"";
    }
    return std::string(quote);
}

// Length of a quoted identifier starting at text[0], or 0 when there is none.
std::size_t QuotedLength(std::string_view text, char open, char close) {
    if (text.empty() || text[0] != open) {
        return 0;
    }
    // For "a""b" the pair at positions 2 and 3 is skipped, and the quote at position 5 ends the
    // name with length 6. A name that is never closed runs out of the loop and gives 0.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;  // doubled closing character
                continue;
            }
            return i > 1 ? i + 1 : 0;  // an empty quoted name is no name
        }
    }
    return 0;
}

// Length of one identifier part (plain or quoted) at the start of text; 0 if none.
std::size_t PartLength(std::string_view text, std::string_view quote) {
    if (text.empty()) {
        return 0;
    }
    const std::string q = EffectiveQuote(quote);
    // Brackets are recognised only when the quote itself is an opening bracket. With the double
    // quote in force, [a] is not a name and gives 0.
    if (const std::size_t n = QuotedLength(text, q[0], q[0] == '[' ? ']' : q[0])) {
        return n;
    }
    if (!IsLetter(static_cast<unsigned char>(text[0]))) {
        return 0;
    }
    std::size_t n = 1;
    // Stops at the first other character without judging it: "abc def" gives 3, and the caller
    // decides whether the rest is acceptable.
    while (n < text.size() && IsIdentChar(static_cast<unsigned char>(text[n]))) {
        ++n;
    }
    return n;
}

}  // namespace

// Looks at the characters only: a word such as select passes here, and IsReservedWord has to be
// asked separately.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || !IsLetter(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    for (const char c : name) {
        if (!IsIdentChar(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool IsQuotedIdentifier(std::string_view name, std::string_view quote) {
    // The one part must cover the whole name: "a"."b" has a first part of 3 characters out of 7
    // and is refused as a chain.
    return !IsPlainIdentifier(name) && PartLength(name, quote) == name.size();
}

bool IsIdentifierChain(std::string_view name, std::string_view quote) {
    std::size_t pos = 0;
    while (true) {
        // For main.t the rounds measure 4, step over the dot, measure 1 and reach the end. After a
        // trailing dot the rest is empty, so "main." gives 0 and false, and so does an empty name.
        const std::size_t n = PartLength(name.substr(pos), quote);
        if (n == 0) {
            return false;
        }
        pos += n;
        if (pos == name.size()) {
            return true;
        }
        if (name[pos] != '.') {
            return false;
        }
        ++pos;
    }
}

std::string QuoteIdentifier(std::string_view name, std::string_view quote) {
    const std::string q = EffectiveQuote(quote);
    // Only the closing character is doubled: a"b becomes "a""b", and in brackets a]b becomes
    // [a]]b] while an inner opening bracket stays single.
    const char close = q[0] == '[' ? ']' : q[0];
    std::string result(1, q[0]);
    for (const char c : name) {
        result.push_back(c);
        if (c == close) {
            result.push_back(c);
        }
    }
    result.push_back(close);
    return result;
}

std::string SqlName(std::string_view name, std::string_view quote) {
    // Names that already read as a chain pass unchanged, so quoted ones are not quoted twice. A
    // dot between two valid parts counts as a separator: main.t stays as it is, while "my table"
    // gets quotes as a whole.
    if (IsIdentifierChain(name, quote)) {
        return std::string(name);
    }
    return QuoteIdentifier(name, quote);
}

bool WouldFold(std::string_view name, IdentifierCase folding) {
    // Quoted names keep their case in the data source, so only plain ones can fold.
    if (!IsPlainIdentifier(name)) {
        return false;
    }
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // One letter of the other case is enough: Orders folds under Lower because of its O, and
        // under Upper because of the rest. Any other folding value gives false.
        if (folding == IdentifierCase::Lower && std::isupper(u)) {
            return true;
        }
        if (folding == IdentifierCase::Upper && std::islower(u)) {
            return true;
        }
    }
    return false;
}

std::string BareName(std::string_view name, std::string_view quote) {
    // The size test comes first because an empty name would pass IsQuotedIdentifier, where both
    // lengths are 0. Names that are not a single quoted part come back unchanged, chains included.
    if (name.size() < 2 || !IsQuotedIdentifier(name, quote)) {
        return std::string(name);
    }
    // Taken from the name itself, so brackets and quotes are handled alike.
    const char close = name.back();
    std::string bare;
    // Runs between the outer quotes. In "a""b" it keeps the a, keeps the first quote of the pair,
    // skips the second and keeps the b, giving a"b.
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        bare.push_back(name[i]);
        if (name[i] == close) {
            ++i;  // skip the doubling
        }
    }
    return bare;
}

std::string TableOfFromClause(std::string_view statement, std::string_view quote) {
    const std::string q = EffectiveQuote(quote);
    // Walk the statement, skipping quoted names and string literals, until the
    // keyword FROM stands alone.
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        // All the common quoting styles are skipped whatever the quote in force is, so the word
        // from inside a literal or a quoted column name is not taken for the keyword.
        if (c == '\'' || c == '"' || c == '`' || c == '[' || c == q[0]) {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < statement.size()) {
                if (statement[j] == close) {
                    if (j + 1 < statement.size() && statement[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing character j is at the end, so i passes it, the walk stops and the
            // result is empty.
            i = j + 1;
            continue;
        }
        if (IsLetter(static_cast<unsigned char>(c))) {
            // The word is read whole before it is compared, so from_date or valid_from does not
            // count as FROM.
            std::size_t j = i;
            while (j < statement.size() && IsIdentChar(static_cast<unsigned char>(statement[j]))) {
                ++j;
            }
            const std::string_view word = statement.substr(i, j - i);
            if (EqualsNoCase(word, "from")) {
                while (j < statement.size() &&
                       std::isspace(static_cast<unsigned char>(statement[j]))) {
                    ++j;
                }
                std::size_t end = j;
                // Collects the parts of one table name as written, quotes included: "FROM main.t
                // WHERE" gives main.t, and "FROM a, b" gives a. Where no name follows, as before a
                // parenthesis, end stays at j and the result is empty; later FROMs are not looked
                // at.
                while (true) {
                    const std::size_t n = PartLength(statement.substr(end), quote);
                    if (n == 0) {
                        break;
                    }
                    end += n;
                    if (end < statement.size() && statement[end] == '.') {
                        ++end;
                        continue;
                    }
                    break;
                }
                // A dot with no part after it was already counted, so it is taken off again: "FROM
                // main." gives main.
                if (end > j && statement[end - 1] == '.') {
                    --end;
                }
                return std::string(statement.substr(j, end - j));
            }
            // Continue behind the whole word; moving one character on would find from at the end
            // of a longer word.
            i = j;
            continue;
        }
        ++i;
    }
    return {};
}

// Compares without regard to ASCII case: select and Select both match SELECT. The name must be
// bare, since quotes would count as characters.
bool IsReservedWord(std::string_view name) {
    // The words the standard reserves that the three engines reserve too,
    // with those SQLite, PostgreSQL and MariaDB add of their own.
    static constexpr std::string_view kWords[] = {"ADD",
                                                  "ALL",
                                                  "ALTER",
                                                  "ANALYZE",
                                                  "AND",
                                                  "ANY",
                                                  "AS",
                                                  "ASC",
                                                  "BETWEEN",
                                                  "BOTH",
                                                  "BY",
                                                  "CASCADE",
                                                  "CASE",
                                                  "CAST",
                                                  "CHECK",
                                                  "COLLATE",
                                                  "COLUMN",
                                                  "CONSTRAINT",
                                                  "CREATE",
                                                  "CROSS",
                                                  "CURRENT_DATE",
                                                  "CURRENT_TIME",
                                                  "CURRENT_TIMESTAMP",
                                                  "CURRENT_USER",
                                                  "DATABASE",
                                                  "DEFAULT",
                                                  "DELETE",
                                                  "DESC",
                                                  "DISTINCT",
                                                  "DROP",
                                                  "ELSE",
                                                  "END",
                                                  "EXCEPT",
                                                  "EXISTS",
                                                  "FALSE",
                                                  "FETCH",
                                                  "FOR",
                                                  "FOREIGN",
                                                  "FROM",
                                                  "FULL",
                                                  "GRANT",
                                                  "GROUP",
                                                  "HAVING",
                                                  "IN",
                                                  "INDEX",
                                                  "INNER",
                                                  "INSERT",
                                                  "INTERSECT",
                                                  "INTO",
                                                  "IS",
                                                  "JOIN",
                                                  "KEY",
                                                  "LEADING",
                                                  "LEFT",
                                                  "LIKE",
                                                  "LIMIT",
                                                  "NATURAL",
                                                  "NOT",
                                                  "NULL",
                                                  "OFFSET",
                                                  "ON",
                                                  "OR",
                                                  "ORDER",
                                                  "OUTER",
                                                  "PRIMARY",
                                                  "REFERENCES",
                                                  "RIGHT",
                                                  "ROW",
                                                  "ROWS",
                                                  "SELECT",
                                                  "SET",
                                                  "SOME",
                                                  "TABLE",
                                                  "THEN",
                                                  "TO",
                                                  "TRAILING",
                                                  "TRUE",
                                                  "UNION",
                                                  "UNIQUE",
                                                  "UPDATE",
                                                  "USER",
                                                  "USING",
                                                  "VALUES",
                                                  "WHEN",
                                                  "WHERE",
                                                  "WINDOW",
                                                  "WITH"};
    // 17 is the length of CURRENT_TIMESTAMP, the longest word in the table. Adding a longer word
    // means raising this limit, or it will not be found.
    if (name.empty() || name.size() > 17) {
        return false;
    }
    for (const std::string_view word : kWords) {
        // The sizes are compared first because std::equal reads as many characters from name as
        // the word has.
        if (word.size() == name.size() &&
            std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) {
                // Only the name's character is raised to upper case, so the words in the table
                // must be written in capitals. The arithmetic does not depend on the locale,
                // unlike std::toupper.
                return a == (b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : b);
            })) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrel
