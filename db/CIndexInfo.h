#pragma once
// One column of one index of the open table, as SQLStatistics lists it. An index
// over three columns is three consecutive records with the same name.

#include <string>

namespace kestrel {

struct CIndexInfo {
    std::string m_strCatalog;    // TABLE_CAT
    std::string m_strSchema;     // TABLE_SCHEM
    std::string m_strQualifier;  // INDEX_QUALIFIER; empty when the driver gives none
    std::string m_strName;       // INDEX_NAME
    std::string m_strType;       // "Clustered", "Hashed" or "Other"
    std::string m_strOrdinal;    // ORDINAL_POSITION as decimal text
    std::string m_strColumn;     // COLUMN_NAME
    std::string m_strUnique;     // "Y" for a unique index, "N" otherwise
};

}  // namespace kestrel
