#pragma once
// A script as statements: split at ';' outside strings, quoted names,
// comments and (PostgreSQL) dollar-quoted bodies, each statement with where
// it stands in the script. Qt-free.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// What the data source's SQL takes beyond the standard's quotes and comments.
struct CSqlDialect {
    bool bDollarQuotes = false;      // PostgreSQL: $tag$ ... $tag$
    bool bNestedComments = false;    // PostgreSQL: /* /* */ */
    bool bBackslashEscapes = false;  // MySQL, MariaDB: 'it\'s'
    bool bHashComments = false;      // MySQL, MariaDB: # to the end of the line
    bool bBacktickNames = false;     // MySQL, MariaDB (SQLite takes them too): `name`

    // The dialect of a data source by the name it gives itself (SQL_DBMS_NAME).
    static CSqlDialect ForDbms(std::string_view dbmsName);
};

struct CSqlStatement {
    std::string strText;     // from its first character of code to its last (no ';')
    std::size_t nBegin = 0;  // byte offsets of the text in the script
    std::size_t nEnd = 0;
    std::size_t nStop = 0;  // where it ends: after its ';', or the script's end
    int nLine = 1;          // the line of its first character, from 1
};

// The statements of a script in order; parts that hold only blanks and
// comments are none.
std::vector<CSqlStatement> SplitScript(std::string_view script, const CSqlDialect& dialect);

// The statement at a byte offset of the script (a cursor): the one whose
// text or ';' it touches, else the last one before it, else the first after.
std::optional<CSqlStatement> StatementAt(std::string_view script, std::size_t nOffset,
                                         const CSqlDialect& dialect);

// The first word of a statement in capitals ("CREATE", "SELECT"); empty for none.
std::string FirstKeyword(std::string_view statement);
// True for a statement that changes what the catalog lists: CREATE, DROP,
// ALTER (and RENAME, which MariaDB has for tables).
bool ChangesSchema(std::string_view statement);

}  // namespace kestrel
