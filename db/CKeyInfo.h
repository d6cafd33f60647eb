#pragma once
// A table's keys as the catalog gives them: its primary key (SQLPrimaryKeys)
// and, for each column that refers to another table, where it refers
// (SQLForeignKeys).

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// One column of a primary key, as SQLPrimaryKeys lists it.
struct CKeyColumn {
    std::string strColumn;  // COLUMN_NAME
    std::int16_t nSeq = 0;  // KEY_SEQ
    std::string strName;    // PK_NAME; empty when the driver gives none
};

// The primary key: its columns in key order and its name (empty when the
// driver gives none, as SQLite's does).
struct CPrimaryKey {
    std::vector<std::string> columns;
    std::string strName;

    bool IsEmpty() const { return columns.empty(); }
};

// One column of a foreign key of the table, as SQLForeignKeys lists it: the
// column and the column of the other table it refers to.
struct CForeignKeyColumn {
    std::string strColumn;     // FKCOLUMN_NAME
    std::string strCatalog;    // PKTABLE_CAT (empty when none)
    std::string strSchema;     // PKTABLE_SCHEM (empty when none)
    std::string strTable;      // PKTABLE_NAME
    std::string strRefColumn;  // PKCOLUMN_NAME
    std::int16_t nSeq = 0;     // KEY_SEQ
    std::string strName;       // FK_NAME; empty when the driver gives none
};

}  // namespace kestrel
