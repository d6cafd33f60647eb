#pragma once
// What CMODBC throws when an operation is called in a state that does not allow it.

#include <string>

#include "framework/odbc/CException.h"

namespace kestrel {

class CMODBCException : public CException {
public:
    // The texts CMODBC throws.
    static constexpr const char* kDatabaseNotOpen = "Database not open";
    static constexpr const char* kTableNotOpen = "Table not open";
    static constexpr const char* kInvalidIndex = "Invalid index";
    static constexpr const char* kIndexWithoutTable =
        "GetTableIndex called without opening table first";
    static constexpr const char* kFieldWithoutTable =
        "GetTableField called without opening table first";

    explicit CMODBCException(std::string strMessage) : m_strMessage(std::move(strMessage)) {}

    std::string GetMessageText() const override { return m_strMessage; }

    std::string m_strMessage;
};

}  // namespace kestrel
