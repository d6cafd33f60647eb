#pragma once
// How the table-structure commands (and an import into a new table) put
// names, types and sizes into their statements. A name the user typed goes in
// as typed when it is a plain or an already quoted identifier, else quoted; a
// name the catalog listed goes in so that it addresses exactly that object
// (CMODBC::ExactSqlName). A size goes in only when it is digits, or
// digits,digits. So nothing typed can add to or end a statement.

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CMODBC;
class COpenTable;

// One field of a new table as the user gave it.
struct CColumnDefinition {
    std::string strName;  // as typed
    std::string strType;  // the type's shown name
    std::string strSize;  // empty, or what IsSizeText takes (checked before)
    bool bNullable = true;
    bool bPrimaryKey = false;  // one of the primary key's fields, in their order
};

// "CREATE TABLE <name>( <field> <type>[(<size>)] NULL|NOT NULL, ...[, PRIMARY
// KEY (<fields>)])": the table's name as typed (CDatabase::SqlName), the
// fields' by TypedNameForSql, their types by TypeForSql.
std::string CreateTableSql(CMODBC& db, const std::string& strTable,
                           const std::vector<CColumnDefinition>& columns);

// "DROP INDEX ..." for an index of an opened table, named as its index rows
// name it (its own name exact, another case by the quoting rule), qualified
// as the data source wants: MySQL and MariaDB by the table, others by the
// qualifier the catalog gives (the table's name, or a schema).
std::string DropIndexSql(CMODBC& db, const COpenTable& table, const std::string& strIndex);

// A field or index name the user typed: one plain or quoted identifier goes in
// as typed; anything else (a dot included: these names take no qualifier) is quoted.
std::string TypedNameForSql(const CMODBC& db, const std::string& strName);

// The type name for a column definition: the data source's TYPE_NAME of the
// type shown under strShown, or strShown itself when no type is shown so.
std::string TypeForSql(CMODBC& db, const std::string& strShown);

// True for digits, or digits,digits with blanks allowed around the comma.
bool IsSizeText(std::string_view size);

// The message for a size that IsSizeText refuses.
extern const char* const kSizeTextMessage;

}  // namespace kestrel
