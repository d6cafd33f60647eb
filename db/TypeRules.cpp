/*
 * Decides which types take a length or a list of values, and completes a driver's type list with
 * what the server is known to allow. CompleteTypeList first adds the PostgreSQL types the list
 * lacks, then raises the sizes of character types to the server's limits. It works only on the
 * CServerTypes it is given and asks the server nothing itself; the names to ask for come from
 * PostgresOptionalTypes.
 */
#include "db/TypeRules.h"

#include <sqlext.h>

#include <algorithm>
#include <string_view>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// CREATE_PARAMS are keywords in ASCII ("length", "max. length", "precision,scale").
bool ParamsMention(const std::string& params, std::string_view word) {
    // Only the parameters are lowered, so the word must be given in lower case: "length" is found
    // in "Max. Length". Empty parameters mention nothing.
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

const std::vector<std::string>& PostgresOptionalTypes() {
    // Lower case, as pg_type holds them, because CompleteTypeList compares them exactly. A name
    // added here is asked of the server, but is listed only once CompleteTypeList has an entry for
    // it too.
    static const std::vector<std::string> names = {"timestamp", "json", "jsonb"};
    return names;
}

namespace {

// A type of the server's own, as SQLGetTypeInfo would list it.
CTypeInfo ServerType(const char* lpszName, std::int16_t nDataType, std::int32_t nSize,
                     std::int16_t nSearchable, bool bAutoUnique = false, bool bQuoted = false) {
    // The CREATE_PARAMS stay empty, so TypeRequiresSize is false for these types and ServerLimit
    // never changes the size given here.
    CTypeInfo type;
    type.m_strTypeName = lpszName;
    type.m_strLocalTypeName = lpszName;
    type.m_nDataType = nDataType;
    type.m_nColumnSize = nSize;
    // A column the server numbers itself holds no NULL, so the two properties are set together.
    type.m_nNullable = bAutoUnique ? SQL_NO_NULLS : SQL_NULLABLE;
    type.m_nSearchable = nSearchable;
    type.m_nAutoUniqueValue = bAutoUnique ? 1 : 0;
    type.m_bServerType = true;
    if (bQuoted) {
        // assign(), not = "'": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
        type.m_strLiteralPrefix.assign(1, '\'');
        type.m_strLiteralSuffix.assign(1, '\'');
    }
    return type;
}

// The server's limit for a character type made with a length (0: none known).
std::int32_t ServerLimit(const CTypeInfo& type, const CServerTypes& server) {
    // A type of the same SQL code that takes no length keeps the size its driver gives, as does a
    // binary type, which ends in the default below.
    if (!TypeRequiresSize(type)) {
        return 0;
    }
    switch (type.m_nDataType) {
        case SQL_CHAR:
        case SQL_WCHAR:
            return server.nMaxChar;
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
            return server.nMaxVarchar;
        default:
            return 0;
    }
}

}  // namespace

std::vector<CTypeInfo> CompleteTypeList(std::vector<CTypeInfo> types, const std::string& dbms,
                                        const CServerTypes& server) {
    // Looks at types by reference, so it also sees the entries added further down. Either name
    // counts, in any case, as in CTypeList::Find.
    const auto listed = [&types](const std::string& name) {
        return std::any_of(types.begin(), types.end(), [&](const CTypeInfo& type) {
            return EqualsNoCase(type.m_strTypeName, name) ||
                   EqualsNoCase(type.m_strLocalTypeName, name);
        });
    };
    if (EqualsNoCase(dbms, "PostgreSQL")) {
        const auto has = [&server](const char* lpszName) {
            return std::any_of(server.names.begin(), server.names.end(),
                               [&](const std::string& name) { return name == lpszName; });
        };
        // Gathered apart from types first, so that one test below keeps the driver's own entry
        // wherever it has one.
        std::vector<CTypeInfo> more;
        if (has("timestamp")) {
            more.push_back(
                ServerType("timestamp", SQL_TYPE_TIMESTAMP, 26, SQL_SEARCHABLE, false, true));
        }
        // jsonb compares with "=", json has no equality at all.
        if (has("jsonb")) {
            more.push_back(ServerType("jsonb", SQL_LONGVARCHAR, 0, SQL_PRED_BASIC, false, true));
        }
        if (has("json")) {
            more.push_back(ServerType("json", SQL_LONGVARCHAR, 0, SQL_PRED_NONE, false, true));
        }
        // Integers numbered by a sequence: a notation of CREATE TABLE, not types of pg_type.
        more.push_back(ServerType("serial", SQL_INTEGER, 10, SQL_PRED_BASIC, true));
        // The serial types do not depend on server.names, so they are added even when the server
        // could not be asked.
        more.push_back(ServerType("bigserial", SQL_BIGINT, 19, SQL_PRED_BASIC, true));
        more.push_back(ServerType("smallserial", SQL_SMALLINT, 5, SQL_PRED_BASIC, true));
        for (CTypeInfo& type : more) {
            if (!listed(type.m_strTypeName)) {
                types.push_back(std::move(type));
            }
        }
    }
    for (CTypeInfo& type : types) {
        const std::int32_t nLimit = ServerLimit(type, server);
        // Sizes are only ever raised: with a limit of 1000, a listed 255 becomes 1000 and a listed
        // 4000 stays. A limit of 0 changes nothing. The source is set only on a raised size, as an
        // empty one stands for the driver.
        if (nLimit > 0 && type.m_nColumnSize < nLimit) {
            type.m_nColumnSize = nLimit;
            type.m_strSizeSource = server.strServer;
        }
    }
    return types;
}

bool TypeRequiresSize(const CTypeInfo& type) {
    switch (type.m_nDataType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
            // The SQL code alone is not enough, since a driver may report a type without a length
            // as VARCHAR. VARCHAR with "max. length" needs a size; with empty parameters it does
            // not, nor does NUMERIC with "precision,scale".
            return ParamsMention(type.m_strCreateParams, "length");
        default:
            return false;
    }
}

}  // namespace kestrel
