#pragma once
// Reads the catalog of one connection: its tables and views, a table's index
// rows, its columns' own type names, its primary key and foreign keys, and the
// data source's types.
// Each read is one catalog call and one loop over its rows into typed rows.
// It runs as driver work, on the connection's worker: it uses only the handle
// and arguments it is given and returns what it read. A failing call ends the
// read; the rows read until then come back with the failure (CDBException
// naming the call), and the caller decides what to make of it.

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

#include "db/CIndexInfo.h"
#include "db/CKeyInfo.h"
#include "db/CTableName.h"
#include "db/CTypeInfo.h"
#include "framework/odbc/CDBException.h"

namespace kestrel {

// The rows of one read, and its failure if it failed.
template <class Row>
struct CCatalogRows {
    std::vector<Row> rows;
    std::optional<CDBException> failure;
};

// The catalog arguments of a table: a listed one as listed, a typed one by
// its bare name in the connection's own catalog and schema.
struct CCatalogArgs {
    std::string strCatalog, strSchema, strName;
    bool bCatalog = false, bSchema = false;

    static CCatalogArgs Of(const CTableName& table, const std::string& quote);
};

// A column as SQLColumns lists it: the data source's own type name
// (TYPE_NAME), its SQL type (DATA_TYPE), the size the catalog gives it
// (COLUMN_SIZE; 0 when none) and whether it takes NULL (NULLABLE).
struct CColumnTypeName {
    std::string strColumn;
    std::string strType;
    SQLSMALLINT nDataType = SQL_UNKNOWN_TYPE;
    std::int32_t nSize = 0;
    SQLSMALLINT nNullable = SQL_NULLABLE_UNKNOWN;
    // The SQL type the type list gives strType where that is a character type
    // made with a length (0 otherwise): psqlODBC describes a varchar longer
    // than its MaxVarcharSize as long text, though it has a length.
    std::int16_t nLengthType = 0;
    // strType is a type the server makes beyond its driver's list, which the
    // driver describes as another (psqlODBC's jsonb as a VARCHAR of 255).
    bool bServerType = false;
};

class CCatalogReader {
public:
    // Catalog texts longer than this are cut where the readers allow it.
    static constexpr std::size_t kTextBytes = 1024;

    explicit CCatalogReader(SQLHDBC hdbc) : m_hdbc(hdbc) {}

    // The tables (type "TABLE") and views ("VIEW") of the connected database
    // (some drivers list every database of the server), in the catalog's
    // order, each with its kind. Names are read in full: a cut name would
    // name another table. On SQLite (bSqlite) the schema's tables are counted
    // with a statement first: its driver answers SQLTables with no rows and no
    // diagnostic when it cannot read the schema (another program holds the
    // database locked), while the statement fails with the driver's reason.
    CCatalogRows<CTableName> Tables(bool bSqlite = false) const;
    // SQLStatistics: the index rows of a table in catalog order (no TABLE_STAT rows).
    CCatalogRows<CIndexInfo> IndexRows(const CCatalogArgs& args) const;
    // SQLColumns: each column's own type name, SQL type and nullability, in
    // column order; only rows of exactly the table (its name is a search
    // pattern there).
    CCatalogRows<CColumnTypeName> ColumnTypeNames(const CCatalogArgs& args) const;
    // SQLPrimaryKeys: the key's columns in key order; none after a failure (a
    // key read in part is no key).
    CCatalogRows<std::string> PrimaryKey(const CCatalogArgs& args) const;
    // The same with the key's name (PK_NAME, where the driver gives one).
    CCatalogRows<CKeyColumn> PrimaryKeyColumns(const CCatalogArgs& args) const;
    // SQLForeignKeys with the table as the one that refers: each column that
    // refers to another table (only rows of exactly this table), in key order
    // within each key; none after a failure.
    CCatalogRows<CForeignKeyColumn> ForeignKeys(const CCatalogArgs& args) const;
    // SQLGetTypeInfo(SQL_ALL_TYPES): the data source's types.
    CCatalogRows<CTypeInfo> Types() const;
    // True when the catalog lists an object of exactly this name; throws on failure.
    bool HasTable(const std::string& strTable) const;

private:
    SQLHDBC m_hdbc;
};

// One row of a catalog result, read column by column with SQLGetData (every
// read checked).
class CCatalogRow {
public:
    explicit CCatalogRow(SQLHSTMT hstmt) : m_hstmt(hstmt) {}

    // A text column cut to kTextBytes - 1 bytes at a character's boundary;
    // NULL reads as empty.
    std::string Text(SQLUSMALLINT nColumn) const;
    // A text column in full; NULL reads as empty.
    std::string FullText(SQLUSMALLINT nColumn);
    // Number columns; NULL reads as 0.
    std::int16_t Short(SQLUSMALLINT nColumn) const;
    std::int32_t Long(SQLUSMALLINT nColumn) const;

private:
    SQLHSTMT m_hstmt;
    std::vector<char> m_scratch;  // kept for the row's other columns
};

}  // namespace kestrel
