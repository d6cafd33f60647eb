#include "db/CTypeList.h"

#include <sqlext.h>

#include <algorithm>

#include "db/TypeRules.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

const CTypeInfo* CTypeList::Find(const std::string& strName) const {
    for (const CTypeInfo& type : m_aTypes) {
        if (EqualsNoCase(type.m_strTypeName, strName) ||
            EqualsNoCase(type.m_strLocalTypeName, strName)) {
            return &type;
        }
    }
    return nullptr;
}

std::int32_t CTypeList::GetSize(const std::string& strName) const {
    const CTypeInfo* pType = Find(strName);
    return pType != nullptr ? pType->m_nColumnSize : -1;
}

std::string CTypeList::GetCreateParams(const std::string& strName) const {
    const CTypeInfo* pType = Find(strName);
    return pType != nullptr ? pType->m_strCreateParams : std::string();
}

bool CTypeList::RequiresSize(const std::string& strName) const {
    const CTypeInfo* pType = Find(strName);
    return pType != nullptr && TypeRequiresSize(*pType);
}

const CTypeInfo* CTypeList::FindColumnType(const std::string& strTypeName) const {
    // SQLite's driver gives the declared type, size and all.
    std::string name = strTypeName.substr(0, strTypeName.find('('));
    TrimRight(name);
    return name.empty() ? nullptr : Find(name);
}

std::optional<bool> CTypeList::IsComparable(const std::string& strTypeName) const {
    const CTypeInfo* pType = FindColumnType(strTypeName);
    if (pType == nullptr) {
        return std::nullopt;
    }
    return pType->m_nSearchable == SQL_PRED_BASIC || pType->m_nSearchable == SQL_SEARCHABLE;
}

const std::string* CTypeList::FindCreateTypeName(const std::string& strName) const {
    for (const CTypeInfo& type : m_aTypes) {
        if (EqualsNoCase(type.m_strLocalTypeName, strName)) {
            return &type.m_strTypeName;
        }
    }
    return nullptr;
}

std::vector<std::string> CTypeList::ShownNames() const {
    // Drivers list one name under several SQL types (psqlODBC: varchar as
    // VARCHAR and WVARCHAR, date as DATE and TYPE_DATE). Lookups answer from
    // the first row of a name, so the first row decides whether it is listed.
    std::vector<const std::string*> seen;
    std::vector<std::string> shown;
    for (const CTypeInfo& type : m_aTypes) {
        const std::string& name = type.m_strLocalTypeName;
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const std::string* p) { return EqualsNoCase(*p, name); })) {
            continue;
        }
        seen.push_back(&name);
        if (!IsValueListType(type)) {
            shown.push_back(name);
        }
    }
    return shown;
}

}  // namespace kestrel
