/*
 * Cuts an SQL script into statements in one pass over its bytes, knowing no grammar beyond quotes,
 * comments and the blocks of routine bodies. SplitScript walks the text and lets SkipNonCode jump
 * over a quote, comment or dollar body whole, so a ';' inside one is not seen; the flags of
 * CSqlDialect decide which of these forms exist. Words outside them feed a small state (first
 * word, routine or not, block depth) that tells whether a ';' ends the statement. StatementAt
 * splits the whole script again at each call and picks from the result.
 */
#include "sql/SqlScript.h"

#include <cctype>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Bytes from 0x80 up count as part of a name, so a UTF-8 letter of several bytes does not cut a
// word in two. '$' does not count, which lets DollarTag stop at the '$' that closes a tag.
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The end of a quoted text that starts at i (its quote character q): after
// the closing quote; a doubled quote (and with backslashes, an escaped one)
// does not close it. An unclosed one runs to the end.
std::size_t SkipQuoted(std::string_view s, std::size_t i, char q, bool bBackslash) {
    ++i;
    while (i < s.size()) {
        if (bBackslash && s[i] == '\\' && q == '\'') {
            // A backslash as the last byte takes i one past the end; the loop then stops and
            // s.size() is returned, so the result stays in range.
            i += 2;
            continue;
        }
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// A dollar quote's opening tag at i ("$$", "$body$"): its length, 0 for none.
std::size_t DollarTag(std::string_view s, std::size_t i) {
    if (s[i] != '$' || (i > 0 && IsIdentifierChar(s[i - 1]))) {
        return 0;  // "a$b" is a name, "$1" a parameter
    }
    std::size_t j = i + 1;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
        return 0;
    }
    while (j < s.size() && IsIdentifierChar(s[j])) {
        ++j;
    }
    // Both '$' are in the length: 2 for "$$", 6 for "$body$".
    return j < s.size() && s[j] == '$' ? j + 1 - i : 0;
}

// Where the code at i ends when something other than code starts there
// (a quote, a comment, a dollar body): the offset after it; i when code goes on.
std::size_t SkipNonCode(std::string_view s, std::size_t i, const CSqlDialect& d, bool& bCode) {
    const char c = s[i];
    // Only comments set this to false. Quoted text and dollar bodies are skipped too, but belong
    // to the statement's text.
    bCode = true;
    if (c == '\'' || c == '"' || (c == '`' && d.bBacktickNames)) {
        return SkipQuoted(s, i, c, d.bBackslashEscapes && c != '`');
    }
    if ((c == '-' && i + 1 < s.size() && s[i + 1] == '-') || (c == '#' && d.bHashComments)) {
        bCode = false;
        // The newline is not skipped with the comment: SplitScript meets it as a blank and counts
        // the line there.
        const std::size_t end = s.find('\n', i);
        return end == std::string_view::npos ? s.size() : end;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        bCode = false;
        int nDepth = 1;
        std::size_t j = i + 2;
        while (j < s.size() && nDepth > 0) {
            if (s[j] == '*' && j + 1 < s.size() && s[j + 1] == '/') {
                --nDepth;
                j += 2;
            } else if (d.bNestedComments && s[j] == '/' && j + 1 < s.size() && s[j + 1] == '*') {
                ++nDepth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    if (c == '$' && d.bDollarQuotes) {
        if (const std::size_t nTag = DollarTag(s, i)) {
            const std::string_view tag = s.substr(i, nTag);
            // Only the same tag closes the body: in "$a$ x $$ y $a$" the "$$" is content.
            const std::size_t end = s.find(tag, i + nTag);
            return end == std::string_view::npos ? s.size() : end + nTag;
        }
    }
    return i;
}

}  // namespace

CSqlDialect CSqlDialect::ForDbms(std::string_view dbmsName) {
    CSqlDialect dialect;
    if (EqualsNoCase(dbmsName, "PostgreSQL")) {
        dialect.bDollarQuotes = true;
        dialect.bNestedComments = true;
    } else if (EqualsNoCase(dbmsName, "MySQL") || EqualsNoCase(dbmsName, "MariaDB")) {
        dialect.bBackslashEscapes = true;
        dialect.bHashComments = true;
        dialect.bBacktickNames = true;
    } else if (EqualsNoCase(dbmsName, "SQLite")) {
        dialect.bBacktickNames = true;
    }
    return dialect;
}

std::vector<CSqlStatement> SplitScript(std::string_view s, const CSqlDialect& d) {
    std::vector<CSqlStatement> statements;
    std::size_t nFirst = std::string_view::npos;  // first character of code of the statement
    std::size_t nLast = 0;                        // after its last character of code
    int nLine = 1;
    int nFirstLine = 1;
    std::size_t i = 0;
    // A routine or trigger made with CREATE has a body of statements between
    // BEGIN and END (SQLite's triggers, MySQL's and MariaDB's procedures,
    // PostgreSQL's BEGIN ATOMIC): a ';' inside it ends nothing.
    std::string firstWord;
    bool bRoutine = false;
    int nDepth = 0;
    const auto finish = [&](std::size_t nStop) {
        if (nFirst != std::string_view::npos) {
            statements.push_back(CSqlStatement{std::string(s.substr(nFirst, nLast - nFirst)),
                                               nFirst, nLast, nStop, nFirstLine});
        }
        nFirst = std::string_view::npos;
        firstWord.clear();
        bRoutine = false;
        nDepth = 0;
    };
    const auto wordAt = [&](std::size_t from, std::size_t& end) {
        end = from;
        std::string word;
        while (end < s.size() && IsIdentifierChar(s[end])) {
            word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[end]))));
            ++end;
        }
        return word;
    };
    const auto onWord = [&](const std::string& word, std::size_t end) {
        if (firstWord.empty()) {
            firstWord = word;
        }
        // Blocks matter only after CREATE: a BEGIN that opens a transaction must end at its own
        // ';'.
        if (firstWord != "CREATE") {
            return;
        }
        if (word == "TRIGGER" || word == "PROCEDURE" || word == "FUNCTION" || word == "EVENT") {
            bRoutine = true;
        } else if (bRoutine && (word == "BEGIN" || word == "CASE")) {
            // CASE is counted because it closes with an END of its own, which would otherwise be
            // taken for the END of the BEGIN around it.
            ++nDepth;
        } else if (bRoutine && word == "END" && nDepth > 0) {
            // END IF, END LOOP, ... close blocks that were not counted.
            std::size_t next = end;
            while (next < s.size() && IsBlank(s[next])) {
                ++next;
            }
            std::size_t after = next;
            // This only looks ahead; the main loop reads the following word again.
            const std::string following = wordAt(next, after);
            if (following != "IF" && following != "LOOP" && following != "WHILE" &&
                following != "REPEAT") {
                --nDepth;
            }
        }
    };
    const auto countLines = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (s[k] == '\n') {
                ++nLine;
            }
        }
    };
    while (i < s.size()) {
        const char c = s[i];
        // At a greater depth the ';' falls through and becomes part of the statement's text like
        // other code.
        if (c == ';' && nDepth == 0) {
            finish(i + 1);
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            if (c == '\n') {
                ++nLine;
            }
            ++i;
            continue;
        }
        bool bCode = true;
        std::size_t next = SkipNonCode(s, i, d, bCode);
        // A word starts only where no identifier character stands before it, so the letters in
        // "1END" are not taken for END.
        if (next == i && (std::isalpha(static_cast<unsigned char>(c)) || c == '_') &&
            (i == 0 || !IsIdentifierChar(s[i - 1]))) {
            const std::string word = wordAt(i, next);
            onWord(word, next);
        }
        // Every pass must move on by at least one byte, or the loop would not end.
        if (next == i) {
            next = i + 1;
        }
        if (bCode) {
            if (nFirst == std::string_view::npos) {
                nFirst = i;
                nFirstLine = nLine;
            }
            nLast = next;
        }
        // Quotes, comments and dollar bodies may span lines. They are counted after nFirstLine is
        // set, so a statement that opens with one keeps the line where it starts.
        countLines(i, next);
        i = next;
    }
    // The last statement needs no ';'.
    finish(s.size());
    return statements;
}

std::optional<CSqlStatement> StatementAt(std::string_view script, std::size_t nOffset,
                                         const CSqlDialect& dialect) {
    const std::vector<CSqlStatement> statements = SplitScript(script, dialect);
    if (statements.empty()) {
        return std::nullopt;
    }
    const CSqlStatement* pBefore = nullptr;
    for (const CSqlStatement& statement : statements) {
        // Both ends are included and the earlier statement wins: in "SELECT 1;SELECT 2" offset 9
        // still gives the first.
        if (nOffset >= statement.nBegin && nOffset <= statement.nStop) {
            return statement;
        }
        // Statements come in script order, so the last one to pass this test is the nearest before
        // the offset.
        if (statement.nStop <= nOffset) {
            pBefore = &statement;
        }
    }
    return pBefore != nullptr ? *pBefore : statements.front();
}

// Opening parentheses are skipped, so "(SELECT 1)" gives "SELECT". A comment in front is not
// skipped and gives an empty word; texts from SplitScript start with code.
std::string FirstKeyword(std::string_view statement) {
    std::size_t i = 0;
    while (i < statement.size() && (IsBlank(statement[i]) || statement[i] == '(')) {
        ++i;
    }
    std::string word;
    while (i < statement.size() && std::isalpha(static_cast<unsigned char>(statement[i]))) {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(statement[i]))));
        ++i;
    }
    return word;
}

bool ChangesSchema(std::string_view statement) {
    const std::string word = FirstKeyword(statement);
    return word == "CREATE" || word == "DROP" || word == "ALTER" || word == "RENAME";
}

}  // namespace kestrel
