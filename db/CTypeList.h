#pragma once
// The data source's type list (SQLGetTypeInfo), read once per connection, and
// the lookups the field dialogs and the row conditions make in it. A type is
// found by its TYPE_NAME or its LOCAL_TYPE_NAME, in any case; the first row of
// a name answers (drivers list one name under several SQL types).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/CTypeInfo.h"

namespace kestrel {

class CTypeList {
public:
    void Assign(std::vector<CTypeInfo> types) { m_aTypes = std::move(types); }
    void Clear() { m_aTypes.clear(); }

    const std::vector<CTypeInfo>& GetTypes() const { return m_aTypes; }
    // nullptr when no type has the name.
    const CTypeInfo* Find(const std::string& strName) const;

    // The type of a column as SQLColumns names it (a declared size, as
    // SQLite's "VARCHAR(20)", is ignored); nullptr when none has the name.
    const CTypeInfo* FindColumnType(const std::string& strTypeName) const;

    // COLUMN_SIZE of the type; -1 when no type matches.
    std::int32_t GetSize(const std::string& strName) const;
    // CREATE_PARAMS of the type; empty when no type matches.
    std::string GetCreateParams(const std::string& strName) const;
    // The size must be given (TypeRules.h); false when no type matches.
    bool RequiresSize(const std::string& strName) const;
    // Whether the data source compares values of a type with "=" (SEARCHABLE
    // is SQL_PRED_BASIC or SQL_SEARCHABLE). The name is a column's type as
    // SQLColumns gives it; a declared size ("VARCHAR(20)") is ignored.
    // Nothing when the list does not name the type.
    std::optional<bool> IsComparable(const std::string& strTypeName) const;
    // TYPE_NAME of the type shown under strName (its LOCAL_TYPE_NAME); nullptr when none is.
    const std::string* FindCreateTypeName(const std::string& strName) const;
    // The shown names of the types a field can be made of: each name once, as
    // its first row gives it, and no value-list types (ENUM, SET).
    std::vector<std::string> ShownNames() const;

private:
    std::vector<CTypeInfo> m_aTypes;
};

}  // namespace kestrel
