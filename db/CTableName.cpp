/*
 * Returns a listed name untouched and passes a typed one through kestrel::BareName.
 */
#include "db/CTableName.h"

#include "framework/odbc/SqlIdentifier.h"

namespace kestrel {

std::string CTableName::BareName(const std::string& quote) const {
    return m_bListed ? m_strName : kestrel::BareName(m_strName, quote);
}

}  // namespace kestrel
