/*
 * Collects a handle's diagnostic records in the order SQLGetDiagRec numbers them, from 1 up to the
 * first call that does not succeed.
 */
#include "framework/odbc/OdbcDiag.h"

#include <sqlext.h>

namespace kestrel {

std::vector<CDiagRecord> ReadDiagRecords(SQLSMALLINT nHandleType, SQLHANDLE hHandle) {
    std::vector<CDiagRecord> records;
    if (hHandle == SQL_NULL_HANDLE) {
        return records;
    }
    // Kept across the rounds, so a buffer enlarged for one long message serves the following
    // records too.
    std::vector<SQLCHAR> message(512);
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(nHandleType, hHandle, i, state, &native, message.data(),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        // The length leaves out the terminating null: 511 still fits the 512 bytes, 512 does not
        // and makes the buffer 513.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            // The text did not fit: ask again with room for all of it.
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRec(nHandleType, hHandle, i, state, &native, message.data(),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        // SQL_NO_DATA past the last record ends the loop here, as an error does.
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        records.push_back(CDiagRecord{reinterpret_cast<const char*>(state), native,
                                      reinterpret_cast<const char*>(message.data())});
    }
    return records;
}

}  // namespace kestrel
