/*
 * Reads one column of the current row whole, however long, by repeating SQLGetData and joining the
 * chunks.
 */
#include "framework/odbc/OdbcData.h"

#include <sqlext.h>

#include <cstring>

namespace kestrel {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

SQLRETURN GetDataInFull(SQLHSTMT hstmt, SQLUSMALLINT nColumn, SQLSMALLINT cType, std::string& value,
                        std::vector<char>& scratch, bool* pNull) {
    value.clear();
    if (pNull != nullptr) {
        *pNull = false;
    }
    // The caller's buffer is reused between calls; one that already has a size keeps it and sets
    // the chunk length.
    if (scratch.empty()) {
        scratch.resize(kChunkBytes);
    }
    // For character data SQLGetData ends each chunk with a null byte, which takes one byte of the
    // buffer.
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(hstmt, nColumn, cType, scratch.data(),
                                        static_cast<SQLLEN>(scratch.size()), &indicator);
        if (rc == SQL_NO_DATA) {
            return SQL_SUCCESS;  // nothing (more) to read
        }
        // After a failure, value may still hold the chunks read before it.
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        if (indicator == SQL_NULL_DATA) {
            if (pNull != nullptr) {
                *pNull = true;
            }
            return SQL_SUCCESS;
        }
        // The indicator is the length left before this call. With a 65536-byte buffer, 100000
        // single-byte characters report 100000 and yield 65535, then report 34465, which fits and
        // ends the loop.
        const bool truncated = indicator == SQL_NO_TOTAL ||
                               indicator > static_cast<SQLLEN>(scratch.size() - terminator);
        if (!truncated) {
            value.append(scratch.data(), static_cast<std::size_t>(indicator));
            return SQL_SUCCESS;
        }
        // A character chunk may end early rather than split a character.
        value.append(scratch.data(),
                     terminator ? strnlen(scratch.data(), scratch.size() - 1) : scratch.size());
    }
}

}  // namespace kestrel
