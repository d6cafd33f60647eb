/*
 * Asks the ODBC driver's catalog functions about tables, indexes, columns, keys and types, and
 * turns the result rows into records. A read hands Read() two lambdas: one makes the catalog call
 * on a statement of its own, the other takes a CCatalogRow and returns a record, or nothing to
 * leave the row out. Errors come back in the result's failure, beside the rows fetched before
 * them, so a caller looks at failure before it trusts the rows; HasTable throws instead. Row
 * lambdas read their columns in ascending order and filter only after that. The reads share no
 * state but the connection handle.
 */
#include "db/CCatalogReader.h"

#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// ODBC takes name lengths as a 16-bit signed number. A text of 32767 bytes still passes its own
// length; one of 32768 would turn negative in the cast, so SQL_NTS tells the driver to look for
// the terminating zero instead.
SQLSMALLINT SqlLength(const std::string& text) {
    return text.size() > static_cast<std::size_t>(SHRT_MAX) ? SQL_NTS
                                                            : static_cast<SQLSMALLINT>(text.size());
}

// A catalog call as the statement log shows it: the function and its text
// arguments as SQL literals, NULL where none is given.
std::string CallText(std::string_view function, std::initializer_list<const std::string*> args) {
    // A quote inside an argument is doubled, so the logged text reads as a proper SQL literal:
    // SQLTables with a null and the name o'brien gives SQLTables(NULL, 'o''brien'). This text is
    // for the log; the driver gets the arguments separately.
    std::string text(function);
    text += '(';
    const char* separator = "";
    for (const std::string* pArg : args) {
        text += separator;
        separator = ", ";
        if (pArg == nullptr) {
            text += "NULL";
            continue;
        }
        text += '\'';
        for (const char c : *pArg) {
            text += c;
            if (c == '\'') {
                text += '\'';
            }
        }
        text += '\'';
    }
    text += ')';
    return text;
}

// A catalog call about one table, with a fourth argument when it has one.
std::string CallText(std::string_view function, const CCatalogArgs& a, bool bFourth = false) {
    // Follows the same flags as CallArgs, so the log shows NULL just where the driver is given a
    // null pointer. The fourth argument is a plain NULL, as the column name of SQLColumns is.
    const std::string* pCatalog = a.bCatalog ? &a.strCatalog : nullptr;
    const std::string* pSchema = a.bSchema ? &a.strSchema : nullptr;
    return bFourth ? CallText(function, {pCatalog, pSchema, &a.strName, nullptr})
                   : CallText(function, {pCatalog, pSchema, &a.strName});
}

// The catalog, schema and table arguments of a catalog call: null where there is none.
struct CCallArgs {
    // Pointers taken from the strings of a CCatalogArgs, not copies: that object must stay alive
    // and unchanged until the ODBC call returns. The read methods therefore build this inside the
    // call lambda, from the args they hold by reference.
    SQLCHAR* pCatalog;
    SQLSMALLINT nCatalog;
    SQLCHAR* pSchema;
    SQLSMALLINT nSchema;
    SQLCHAR* pName;
    SQLSMALLINT nName;
};

CCallArgs CallArgs(const CCatalogArgs& a) {
    // A typed zero: with a bare 0 the conditional would be an int, and the braces below do not
    // allow narrowing that to SQLSMALLINT.
    constexpr SQLSMALLINT kNone = 0;
    return {a.bCatalog ? SqlText(a.strCatalog) : nullptr,
            a.bCatalog ? SqlLength(a.strCatalog) : kNone,
            a.bSchema ? SqlText(a.strSchema) : nullptr,
            a.bSchema ? SqlLength(a.strSchema) : kNone,
            SqlText(a.strName),
            SqlLength(a.strName)};
}

// The connection's current database, as the catalog names it ("" when unknown).
std::string CurrentCatalogOf(SQLHDBC hdbc) {
    // Zeroed beforehand, so a driver that reports success but writes nothing still yields an empty
    // name, which the callers take as "do not filter by database".
    char buffer[256] = {};
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetConnectAttr(hdbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length))) {
        return {};  // no filter: the driver lists what it lists
    }
    return buffer;
}

// The one loop of every read: a statement, the catalog call on it, each row
// read by readRow (nothing: the row is left out), the log told how it went.
template <class Row, class Call, class ReadRow>
CCatalogRows<Row> Read(SQLHDBC hdbc, const std::string& logText, const char* lpszCall, Call call,
                       ReadRow readRow, const char* lpszRowWord = nullptr) {
    // Declared outside the try so that the rows gathered before an error survive it. Callers for
    // whom half a list is worse than none clear the rows themselves, as the two key reads do.
    CCatalogRows<Row> result;
    // Also outside the try, since the handler reports the failure to it. The statement is inside,
    // and is thus released before the handler runs.
    CLoggedCall log(logText);
    try {
        CStmtHandle stmt;
        CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckOdbc(call(hstmt), SQL_HANDLE_STMT, hstmt, lpszCall);
        CCatalogRow row(hstmt);
        // A fetch that fails ends the rows as well, but not in silence.
        while (CheckOdbc(SQLFetch(hstmt), SQL_HANDLE_STMT, hstmt, "SQLFetch") != SQL_NO_DATA) {
            // Tests whether there is a value, not what the value is: with Row = bool, an optional
            // holding false would be kept as a row too.
            if (std::optional<Row> value = readRow(row)) {
                result.rows.push_back(std::move(*value));
            }
        }
        if (lpszRowWord != nullptr) {
            // Counts the rows kept, not those fetched, and forms the plural: "0 tables", "1
            // table", "2 tables".
            const std::size_t n = result.rows.size();
            log.Succeeded(std::to_string(n) + " " + lpszRowWord + (n == 1 ? "" : "s"));
        } else {
            log.RowsRead(result.rows.size());
        }
    } catch (const CDBException& e) {
        log.Failed(e);
        result.failure = e;
    }
    return result;
}

}  // namespace

CCatalogArgs CCatalogArgs::Of(const CTableName& table, const std::string& quote) {
    CCatalogArgs args;
    args.strName = table.BareName(quote);
    // Only a table that came from a listing carries a catalog and schema to ask with; a typed name
    // goes by its bare name alone.
    if (table.m_bListed) {
        args.strCatalog = table.m_strCatalog;
        args.strSchema = table.m_strSchema;
        // An empty catalog or schema is passed as null, not as "": to ODBC null means no
        // restriction, while an empty string asks for tables that have no catalog or schema.
        args.bCatalog = !args.strCatalog.empty();
        args.bSchema = !args.strSchema.empty();
    }
    return args;
}

// ------------------------------------------------------------------- the row

std::string CCatalogRow::Text(SQLUSMALLINT nColumn) const {
    // For short descriptive columns: a value has room for kTextBytes - 1 bytes here. Names that
    // are compared exactly are read with FullText. NULL and an empty text both come back as "".
    char buffer[CCatalogReader::kTextBytes] = {};
    SQLLEN indicator = 0;
    CheckOdbc(SQLGetData(m_hstmt, nColumn, SQL_C_CHAR, buffer, sizeof buffer, &indicator),
              SQL_HANDLE_STMT, m_hstmt, "SQLGetData");
    if (indicator == SQL_NULL_DATA) {
        return {};
    }
    buffer[sizeof buffer - 1] = '\0';
    return std::string(LeftBytes(buffer, sizeof buffer - 1));
}

// Not const, unlike the other getters, because it works through the row's m_scratch buffer.
std::string CCatalogRow::FullText(SQLUSMALLINT nColumn) {
    std::string text;
    CheckOdbc(GetDataInFull(m_hstmt, nColumn, SQL_C_CHAR, text, m_scratch), SQL_HANDLE_STMT,
              m_hstmt, "SQLGetData");
    return text;
}

// NULL reads as 0, so a caller cannot tell the two apart.
std::int16_t CCatalogRow::Short(SQLUSMALLINT nColumn) const {
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    CheckOdbc(SQLGetData(m_hstmt, nColumn, SQL_C_SSHORT, &value, sizeof value, &indicator),
              SQL_HANDLE_STMT, m_hstmt, "SQLGetData");
    return indicator == SQL_NULL_DATA ? 0 : value;
}

// The same for the 32-bit columns, such as sizes: NULL reads as 0.
std::int32_t CCatalogRow::Long(SQLUSMALLINT nColumn) const {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    CheckOdbc(SQLGetData(m_hstmt, nColumn, SQL_C_SLONG, &value, sizeof value, &indicator),
              SQL_HANDLE_STMT, m_hstmt, "SQLGetData");
    return indicator == SQL_NULL_DATA ? 0 : value;
}

// ----------------------------------------------------------------- the reads

CCatalogRows<CTableName> CCatalogReader::Tables(bool bSqlite) const {
    // For SQLite the tables are counted in the schema first, because an SQLTables that returns
    // nothing there may be a read that failed without an error. With 3 tables counted and no row
    // fetched, the result becomes a failure; with 0 counted, an empty list is accepted. For other
    // databases the count stays 0 and the check never applies.
    std::int32_t nSchemaTables = 0;
    if (bSqlite) {
        // Static, so the lambda below can name it without capturing it.
        static const std::string sql = "SELECT count(*) FROM sqlite_master WHERE type = 'table'";
        CCatalogRows<std::int32_t> count = Read<std::int32_t>(
            m_hdbc, sql, "SQLExecDirect",
            [](SQLHSTMT hstmt) {
                return SQLExecDirect(hstmt, SqlText(sql), static_cast<SQLINTEGER>(sql.size()));
            },
            [](CCatalogRow& row) -> std::optional<std::int32_t> { return row.Long(1); });
        if (count.failure) {
            // Without the count an empty listing could not be judged, so the listing is not
            // attempted.
            return {{}, std::move(count.failure)};
        }
        nSchemaTables = count.rows.empty() ? 0 : count.rows.front();
    }
    const std::string current = CurrentCatalogOf(m_hdbc);
    std::size_t nFetched = 0;
    CCatalogRows<CTableName> result = Read<CTableName>(
        m_hdbc, CallText("SQLTables", {nullptr, nullptr, nullptr, nullptr}), "SQLTables",
        [](SQLHSTMT hstmt) {
            return SQLTables(hstmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
        },
        [&current, &nFetched](CCatalogRow& row) -> std::optional<CTableName> {
            // Counted before filtering: rows that are left out below still show that the driver
            // could read the schema.
            ++nFetched;
            CTableName table;
            table.m_bListed = true;
            table.m_strCatalog = row.FullText(1);
            table.m_strSchema = row.FullText(2);
            table.m_strName = row.FullText(3);
            const std::string type = row.FullText(4);
            // Views are listed as what they are; system tables and views are not.
            table.m_eKind = type == "VIEW" ? CTableName::EKind::View : CTableName::EKind::Table;
            // No catalog was asked for, so the driver may list other databases too. With the
            // current one "shop", a row of "test" is dropped; a row without a catalog is kept, and
            // with no current name known every catalog passes.
            if ((type != "TABLE" && type != "VIEW") || table.m_strName.empty() ||
                !(current.empty() || table.m_strCatalog.empty() || table.m_strCatalog == current)) {
                return std::nullopt;
            }
            return table;
        },
        "table");
    // The schema became unreadable between the two (SQLite).
    if (!result.failure && nFetched == 0 && nSchemaTables > 0) {
        // Set only when the read itself reported no error, so a real diagnostic is never replaced
        // by this one.
        result.failure = CDBException(
            SQL_ERROR,
            FormatText("SQLTables listed no tables, though the database holds %s; the driver "
                       "gave no diagnostic. Another program may hold the database locked.",
                       {std::to_string(nSchemaTables)}),
            "SQLTables");
    }
    return result;
}

CCatalogRows<CIndexInfo> CCatalogReader::IndexRows(const CCatalogArgs& args) const {
    // One record comes back per index column: an index over two columns gives two records with the
    // same name and ordinals 1 and 2. SQL_INDEX_ALL asks for unique and non-unique indexes alike.
    return Read<CIndexInfo>(
        m_hdbc, CallText("SQLStatistics", args), "SQLStatistics",
        [&args](SQLHSTMT hstmt) {
            const CCallArgs a = CallArgs(args);
            return SQLStatistics(hstmt, a.pCatalog, a.nCatalog, a.pSchema, a.nSchema, a.pName,
                                 a.nName, SQL_INDEX_ALL, SQL_ENSURE);
        },
        [](CCatalogRow& row) -> std::optional<CIndexInfo> {
            // Columns in ascending order: some drivers read them no other way.
            CIndexInfo info;
            info.m_strCatalog = row.Text(1);
            info.m_strSchema = row.Text(2);
            // The driver's flag says whether duplicates are allowed, the reverse of m_strUnique: 1
            // becomes "N", anything else "Y".
            const std::int16_t nNonUnique = row.Short(4);
            info.m_strQualifier = row.Text(5);
            info.m_strName = row.Text(6);
            const std::int16_t nType = row.Short(7);
            // A row of statistics about the table itself, which describes no index. It can be
            // recognised only now, once the columns before the type have been read in order.
            if (nType == SQL_TABLE_STAT) {
                return std::nullopt;
            }
            info.m_strType = nType == SQL_INDEX_CLUSTERED ? "Clustered"
                             : nType == SQL_INDEX_HASHED  ? "Hashed"
                                                          : "Other";
            info.m_strOrdinal = std::to_string(row.Short(8));
            info.m_strColumn = row.Text(9);
            // assign(), not = "N": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
            info.m_strUnique.assign(1, nNonUnique == 1 ? 'N' : 'Y');
            return info;
        });
}

CCatalogRows<CColumnTypeName> CCatalogReader::ColumnTypeNames(const CCatalogArgs& args) const {
    // A typed name names no database: that of the connection (some drivers
    // answer with the tables of every database on the server).
    const std::string current = args.bCatalog ? args.strCatalog : CurrentCatalogOf(m_hdbc);
    // Rows read before a failure are kept here, unlike in the key reads.
    return Read<CColumnTypeName>(
        m_hdbc, CallText("SQLColumns", args, true), "SQLColumns",
        [&args](SQLHSTMT hstmt) {
            const CCallArgs a = CallArgs(args);
            return SQLColumns(hstmt, a.pCatalog, a.nCatalog, a.pSchema, a.nSchema, a.pName, a.nName,
                              nullptr, 0);
        },
        [&args, &current](CCatalogRow& row) -> std::optional<CColumnTypeName> {
            const std::string catalog = row.FullText(1);
            const std::string schema = row.FullText(2);
            const std::string table = row.FullText(3);
            // In column order: some drivers read them no other way.
            CColumnTypeName name;
            name.strColumn = row.FullText(4);
            name.nDataType = row.Short(5);
            name.strType = row.FullText(6);
            name.nSize = row.Long(7);
            name.nNullable = row.Short(11);
            // SQLColumns takes schema and table as search patterns: asked for a_b it may answer
            // with the columns of axb as well. The exact comparison keeps those from being mixed
            // into this table's columns.
            if (table != args.strName || (args.bSchema && schema != args.strSchema) ||
                !(current.empty() || catalog.empty() || catalog == current)) {
                return std::nullopt;
            }
            return name;
        });
}

CCatalogRows<CKeyColumn> CCatalogReader::PrimaryKeyColumns(const CCatalogArgs& args) const {
    // The table arguments of SQLPrimaryKeys are no patterns, so the rows need no filter. A table
    // without a key gives no rows and no failure.
    CCatalogRows<CKeyColumn> columns = Read<CKeyColumn>(
        m_hdbc, CallText("SQLPrimaryKeys", args), "SQLPrimaryKeys",
        [&args](SQLHSTMT hstmt) {
            const CCallArgs a = CallArgs(args);
            return SQLPrimaryKeys(hstmt, a.pCatalog, a.nCatalog, a.pSchema, a.nSchema, a.pName,
                                  a.nName);
        },
        [](CCatalogRow& row) -> std::optional<CKeyColumn> {
            CKeyColumn column;
            column.strColumn = row.FullText(4);
            column.nSeq = row.Short(5);
            column.strName = row.FullText(6);
            return column;
        });
    if (columns.failure) {
        columns.rows.clear();  // a key read in part is no key
        return columns;
    }
    // Puts the columns in key order whatever order the driver used: (b, 2), (a, 1) becomes a, b.
    // Being stable, it leaves the driver's order where sequence numbers are equal, as when they
    // are all NULL and read as 0.
    std::stable_sort(columns.rows.begin(), columns.rows.end(),
                     [](const CKeyColumn& a, const CKeyColumn& b) { return a.nSeq < b.nSeq; });
    return columns;
}

CCatalogRows<std::string> CCatalogReader::PrimaryKey(const CCatalogArgs& args) const {
    CCatalogRows<CKeyColumn> columns = PrimaryKeyColumns(args);
    CCatalogRows<std::string> key;
    // On failure the rows are already empty, so an empty list means "no key" only when failure is
    // not set.
    key.failure = std::move(columns.failure);
    for (CKeyColumn& column : columns.rows) {
        key.rows.push_back(std::move(column.strColumn));
    }
    return key;
}

CCatalogRows<CForeignKeyColumn> CCatalogReader::ForeignKeys(const CCatalogArgs& args) const {
    // As for SQLColumns: a typed name is looked for in the connection's own database.
    const std::string current = args.bCatalog ? args.strCatalog : CurrentCatalogOf(m_hdbc);
    const std::string* pCatalog = args.bCatalog ? &args.strCatalog : nullptr;
    const std::string* pSchema = args.bSchema ? &args.strSchema : nullptr;
    CCatalogRows<CForeignKeyColumn> keys = Read<CForeignKeyColumn>(
        m_hdbc,
        CallText("SQLForeignKeys", {nullptr, nullptr, nullptr, pCatalog, pSchema, &args.strName}),
        "SQLForeignKeys",
        [&args](SQLHSTMT hstmt) {
            const CCallArgs a = CallArgs(args);
            // The table goes in the second group of names, the referencing side: this asks for the
            // keys the table itself holds, not for those of other tables that point to it.
            return SQLForeignKeys(hstmt, nullptr, 0, nullptr, 0, nullptr, 0, a.pCatalog, a.nCatalog,
                                  a.pSchema, a.nSchema, a.pName, a.nName);
        },
        [&args, &current](CCatalogRow& row) -> std::optional<CForeignKeyColumn> {
            CForeignKeyColumn key;
            // Columns 1 to 4 name the table and column referred to, 5 to 8 the table asked about.
            // The latter's catalog, schema and name serve only for the check below. A key over two
            // columns arrives as two rows, told apart by nSeq.
            key.strCatalog = row.FullText(1);
            key.strSchema = row.FullText(2);
            key.strTable = row.FullText(3);
            key.strRefColumn = row.FullText(4);
            const std::string catalog = row.FullText(5);
            const std::string schema = row.FullText(6);
            const std::string table = row.FullText(7);
            key.strColumn = row.FullText(8);
            key.nSeq = row.Short(9);
            key.strName = row.FullText(12);
            if (table != args.strName || (args.bSchema && schema != args.strSchema) ||
                !(current.empty() || catalog.empty() || catalog == current)) {
                return std::nullopt;
            }
            return key;
        });
    if (keys.failure) {
        keys.rows.clear();  // a key read in part would name the wrong columns
    }
    return keys;
}

CCatalogRows<CTypeInfo> CCatalogReader::Types() const {
    // Needs no table, only the connection: one record per type the driver offers, in the driver's
    // order.
    return Read<CTypeInfo>(
        m_hdbc, "SQLGetTypeInfo(SQL_ALL_TYPES)", "SQLGetTypeInfo",
        [](SQLHSTMT hstmt) { return SQLGetTypeInfo(hstmt, SQL_ALL_TYPES); },
        [](CCatalogRow& row) -> std::optional<CTypeInfo> {
            CTypeInfo info;  // a fresh record: a NULL column reads as 0, never as the last row's
            info.m_strTypeName = row.Text(1);
            info.m_nDataType = row.Short(2);
            info.m_nColumnSize = row.Long(3);
            info.m_strLiteralPrefix = row.Text(4);
            info.m_strLiteralSuffix = row.Text(5);
            info.m_strCreateParams = row.Text(6);
            info.m_nNullable = row.Short(7);
            info.m_nCaseSensitive = row.Short(8);
            info.m_nSearchable = row.Short(9);
            info.m_nUnsignedAttribute = row.Short(10);
            info.m_nFixedPrecScale = row.Short(11);
            info.m_nAutoUniqueValue = row.Short(12);
            info.m_strLocalTypeName = row.Text(13);
            info.m_nMinimumScale = row.Short(14);
            info.m_nMaximumScale = row.Short(15);
            // The local name is optional in ODBC. Where it is NULL or empty the type's own name
            // stands in, so the field is blank only if both are.
            if (info.m_strLocalTypeName.empty()) {
                info.m_strLocalTypeName = info.m_strTypeName;
            }
            return info;
        });
}

bool CCatalogReader::HasTable(const std::string& strTable) const {
    // The name is a search pattern here ('_' matches any character): compared
    // exactly, in full (a cut name could match another table's).
    CCatalogRows<bool> found = Read<bool>(
        m_hdbc, CallText("SQLTables", {nullptr, nullptr, &strTable, nullptr}), "SQLTables",
        [&strTable](SQLHSTMT hstmt) {
            return SQLTables(hstmt, nullptr, 0, nullptr, 0, SqlText(strTable), SqlLength(strTable),
                             nullptr, 0);
        },
        [&strTable](CCatalogRow& row) -> std::optional<bool> {
            // Case counts in this comparison. Catalog, schema and type were left open in the call,
            // so a view, or a table in another schema, with this name counts too.
            if (row.FullText(3) == strTable) {
                return true;
            }
            return std::nullopt;
        });
    if (found.failure) {
        // A bool has no room for "could not tell": the error is thrown, so that false means the
        // listing was read to its end without a match.
        throw *found.failure;
    }
    return !found.rows.empty();
}

}  // namespace kestrel
