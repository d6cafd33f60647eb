#pragma once
// One data type of the connected data source, as SQLGetTypeInfo lists it.
// Numeric columns the driver leaves NULL read as 0.

#include <cstdint>
#include <string>

namespace kestrel {

struct CTypeInfo {
    std::string m_strTypeName;       // TYPE_NAME: the name CREATE TABLE takes
    std::string m_strLiteralPrefix;  // LITERAL_PREFIX
    std::string m_strLiteralSuffix;  // LITERAL_SUFFIX
    std::string m_strCreateParams;   // CREATE_PARAMS, e.g. "length" or "precision,scale"
    std::string m_strLocalTypeName;  // LOCAL_TYPE_NAME, or TYPE_NAME when the driver gives none
    std::int16_t m_nDataType = 0;
    std::int16_t m_nNullable = 0;
    std::int16_t m_nCaseSensitive = 0;
    std::int16_t m_nSearchable = 0;
    std::int16_t m_nUnsignedAttribute = 0;
    std::int16_t m_nFixedPrecScale = 0;
    std::int16_t m_nAutoUniqueValue = 0;
    std::int16_t m_nMinimumScale = 0;
    std::int16_t m_nMaximumScale = 0;
    std::int32_t m_nColumnSize = 0;
    // Who says m_nColumnSize is the largest size: empty for the ODBC driver,
    // else the data source's name ("PostgreSQL") where its server allows more
    // than its driver reports (TypeRules.h).
    std::string m_strSizeSource;
    // Not of the driver's list: a type the server makes that its driver
    // leaves out (TypeRules.h), and may describe as another.
    bool m_bServerType = false;
};

}  // namespace kestrel
