/*
 * Builds the CREATE TABLE and DROP INDEX statements as text and checks the text of a field's size;
 * nothing is run here. Names pass through the quoting helpers before they are joined in, while a
 * size is joined in as it stands, so callers run IsSizeText on it before CreateTableSql.
 * DropIndexSql takes the qualifier from the opened table's index rows and picks the form of the
 * statement by it.
 */
#include "db/ColumnSql.h"

#include "db/CMODBC.h"
#include "db/COpenTable.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

const char* const kSizeTextMessage =
    "Field size must be a number, such as 40, or a precision and a scale, such as 10,2";

std::string TypedNameForSql(const CMODBC& db, const std::string& strName) {
    const std::string& quote = db.GetIdentifierQuote();
    // A name that already has its quotes must not be quoted again, or the quotes would become part
    // of the name.
    if (IsPlainIdentifier(strName) || IsQuotedIdentifier(strName, quote)) {
        return strName;
    }
    return QuoteIdentifier(strName, quote);
}

std::string TypeForSql(CMODBC& db, const std::string& strShown) {
    const std::string& typeName = db.GetCreateTypeName(strShown);
    return typeName.empty() ? strShown : typeName;
}

std::string CreateTableSql(CMODBC& db, const std::string& strTable,
                           const std::vector<CColumnDefinition>& columns) {
    std::string sql = "CREATE TABLE " + db.SqlName(strTable) + "( ";
    std::string key;  // the key's fields, in their order
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CColumnDefinition& column = columns[i];
        if (i > 0) {
            sql += ", ";
        }
        const std::string name = TypedNameForSql(db, column.strName);
        if (column.bPrimaryKey) {
            // Collected during the loop because the key is written as one clause after the fields,
            // which also serves a key of several fields. Fields id (key) and name give "id integer
            // NOT NULL, name varchar(40) NULL, PRIMARY KEY (id)".
            key += (key.empty() ? "" : ", ") + name;
        }
        sql += name;
        sql += ' ';
        sql += TypeForSql(db, column.strType);
        if (!column.strSize.empty()) {
            sql += "(" + column.strSize + ")";
        }
        // A key field is NOT NULL even if bNullable was left at its default of true, as a primary
        // key takes no NULL. Writing NULL out keeps the other fields independent of the data
        // source's default.
        sql += column.bNullable && !column.bPrimaryKey ? " NULL" : " NOT NULL";
    }
    if (!key.empty()) {
        sql += ", PRIMARY KEY (" + key + ")";
    }
    return sql + ")";
}

bool IsSizeText(std::string_view size) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    // Both helpers move the shared position i forward; digits also tells whether it passed at
    // least one digit.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < size.size() && isDigit(size[i])) {
            ++i;
        }
        return i > start;
    };
    auto blanks = [&] {
        while (i < size.size() && size[i] == ' ') {
            ++i;
        }
    };
    if (!digits()) {
        return false;
    }
    if (i == size.size()) {
        return true;
    }
    blanks();
    // Blanks are only allowed next to a comma, so "10 " is refused here while "10 , 2" goes on.
    if (i == size.size() || size[i] != ',') {
        return false;
    }
    ++i;
    blanks();
    // digits must run first, since it moves i to the end that is then checked: "10," fails for
    // want of a digit, "10,2 " for the blank left over.
    return digits() && i == size.size();
}

std::string DropIndexSql(CMODBC& db, const COpenTable& table, const std::string& strIndex) {
    // The row may be found under another case of the name, or not at all; without one the
    // qualifier stays empty and the index goes by the quoting rule.
    const CIndexInfo* pRow = table.FindIndexRow(strIndex);
    const std::string qualifier = pRow != nullptr ? pRow->m_strQualifier : std::string();
    // The catalog's own name is exact; a name in another case goes by the quoting rule.
    const std::string index = pRow != nullptr && pRow->m_strName == strIndex
                                  ? db.ExactSqlName(strIndex)
                                  : db.SqlName(strIndex);
    const CTableName& name = table.GetTable();
    const std::string tableName = name.BareName(db.GetIdentifierQuote());
    // Tested before the empty qualifier, which would otherwise give these servers a statement
    // without the table.
    if (db.IsMySqlFamily() && !name.IsEmpty()) {
        // MySQL and MariaDB give no qualifier but want the index's table.
        return FormatText("DROP INDEX %s on %s", {index, db.TableForSql(name)});
    }
    if (qualifier.empty()) {
        return FormatText("DROP INDEX %s", {index});
    }
    // A qualifier equal to the table's name means the index belongs to the table and needs "on".
    // Any other, such as "public", goes in front of the index.
    if (!tableName.empty() && EqualsNoCase(qualifier, tableName)) {
        return FormatText("DROP INDEX %s on %s", {index, db.ExactSqlName(qualifier)});
    }
    // The qualifier of the standard (a schema, for PostgreSQL) qualifies the index.
    return FormatText("DROP INDEX %s.%s", {db.ExactSqlName(qualifier), index});
}

}  // namespace kestrel
