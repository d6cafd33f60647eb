#include "db/TypeRules.h"

#include <sqlext.h>

#include <algorithm>
#include <string_view>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// CREATE_PARAMS are keywords in ASCII ("length", "max. length", "precision,scale").
bool ParamsMention(const std::string& params, std::string_view word) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(params.begin(), params.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != params.end();
}

}  // namespace

bool IsValueListType(const CTypeInfo& type) {
    // MariaDB's Connector/ODBC gives ENUM and SET no CREATE_PARAMS, so they are known by name.
    return ParamsMention(type.m_strCreateParams, "value") ||
           EqualsNoCase(type.m_strTypeName, "ENUM") || EqualsNoCase(type.m_strTypeName, "SET");
}

bool TypeRequiresSize(const CTypeInfo& type) {
    switch (type.m_nDataType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
            return ParamsMention(type.m_strCreateParams, "length");
        default:
            return false;
    }
}

}  // namespace kestrel
