#include "db/ColumnSql.h"

#include "db/CMODBC.h"
#include "framework/odbc/SqlIdentifier.h"

namespace kestrel {

const char* const kSizeTextMessage =
    "Field size must be a number, such as 40, or a precision and a scale, such as 10,2";

std::string TypedNameForSql(const CMODBC& db, const std::string& strName) {
    const std::string& quote = db.GetIdentifierQuote();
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
            key += (key.empty() ? "" : ", ") + name;
        }
        sql += name;
        sql += ' ';
        sql += TypeForSql(db, column.strType);
        if (!column.strSize.empty()) {
            sql += "(" + column.strSize + ")";
        }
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
    if (i == size.size() || size[i] != ',') {
        return false;
    }
    ++i;
    blanks();
    return digits() && i == size.size();
}

}  // namespace kestrel
