#include "db/SortOrder.h"

#include <sqlext.h>

#include "framework/odbc/CDatabase.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Engines whose SQL has NULLS FIRST and NULLS LAST: PostgreSQL, and SQLite
// from 3.30 on (whose driver says NULL sorts first either way, which SQLite
// itself does not do).
bool HasNullsFirst(const CDatabase& db) {
    if (EqualsNoCase(db.GetDbmsName(), "PostgreSQL")) {
        return true;
    }
    if (db.GetInfo().IsSqlite()) {
        const std::string& version = db.GetDbmsVersion();
        const long nMajor = LeadingInteger(version);
        const std::size_t dot = version.find('.');
        const long nMinor = dot != std::string::npos ? LeadingInteger(version.substr(dot + 1)) : 0;
        return nMajor > 3 || (nMajor == 3 && nMinor >= 30);
    }
    return false;
}

}  // namespace

std::string OrderByColumn(const CDatabase& db, const std::string& strColumn, bool bDescending) {
    const std::string direction = bDescending ? " DESC" : "";
    bool bAsWanted = false;
    switch (db.GetNullCollation()) {
        case SQL_NC_LOW:  // NULL below every value
            bAsWanted = true;
            break;
        case SQL_NC_START:  // NULL first either way
            bAsWanted = !bDescending;
            break;
        case SQL_NC_END:  // NULL last either way
            bAsWanted = bDescending;
            break;
        default:  // NULL above every value, or not said
            break;
    }
    if (bAsWanted) {
        return strColumn + direction;
    }
    if (HasNullsFirst(db)) {
        return strColumn + direction + (bDescending ? " NULLS LAST" : " NULLS FIRST");
    }
    return "CASE WHEN " + strColumn + " IS NULL THEN " + (bDescending ? "1 ELSE 0" : "0 ELSE 1") +
           " END, " + strColumn + direction;
}

}  // namespace kestrel
