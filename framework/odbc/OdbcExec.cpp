/*
 * Runs SQL on a bare connection handle and turns failures into CDBException. The one-off calls
 * allocate a statement, bind, execute and free it on return, while CPreparedStatements keeps one
 * prepared handle for each SQL text and only binds and executes again. Statements that change rows
 * finish in ChangeDone, which must read the notices and the row count before the handle is closed
 * or freed. The transaction calls work on the connection itself and leave automatic commit on
 * after an end.
 */
#include "framework/odbc/OdbcExec.h"

#include <sqlext.h>

#include <algorithm>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcDiag.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/PendingReports.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

// The driver keeps the addresses given here and reads them only at execution. So neither params
// nor indicators may be resized or destroyed between this call and the execution.
void BindParameters(SQLHSTMT hstmt, const std::vector<CSqlParam>& params,
                    std::vector<SQLLEN>& indicators) {
    // Sized once before the loop: growing the vector later would move elements whose addresses are
    // already bound.
    indicators.assign(params.size(), 0);
    for (std::size_t k = 0; k < params.size(); ++k) {
        const CSqlParam& param = params[k];
        const std::string* pValue = param.value ? &*param.value : nullptr;
        indicators[k] = pValue != nullptr ? static_cast<SQLLEN>(pValue->size()) : SQL_NULL_DATA;
        SQLULEN columnSize = param.nColumnSize;
        // A column size of 0 means that the value sets it: a text of 5 bytes binds as size 5. NULL
        // and the empty text end up as 1, so a size of 0 is never passed.
        if (columnSize == 0 && pValue != nullptr) {
            columnSize = std::max<SQLULEN>(pValue->size(), 1);
        }
        // Markers count from 1, the vector from 0.
        CheckOdbc(SQLBindParameter(hstmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                   param.bBinary ? SQL_C_BINARY : SQL_C_CHAR, param.nSQLType,
                                   std::max<SQLULEN>(columnSize, 1), param.nDecimalDigits,
                                   pValue != nullptr ? const_cast<char*>(pValue->data()) : nullptr,
                                   pValue != nullptr ? static_cast<SQLLEN>(pValue->size()) : 0,
                                   &indicators[k]),
                  SQL_HANDLE_STMT, hstmt, "SQLBindParameter");
    }
}

namespace {

// Allocates a statement, binds the parameters and executes; throws on failure.
SQLRETURN ExecuteWithParams(SQLHDBC hdbc, CStmtHandle& stmt, const std::string& sql,
                            const std::vector<CSqlParam>& params, std::vector<SQLLEN>& indicators) {
    // Tested by hand because without a connection there is no handle to read diagnostics from.
    if (hdbc == SQL_NULL_HDBC) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    // No statement exists when this fails, so the diagnostics are read from the connection.
    CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
    BindParameters(stmt.Get(), params, indicators);
    const CCancelScope cancellable(stmt.Get());
    return CheckOdbc(SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size())),
                     SQL_HANDLE_STMT, stmt.Get(), "SQLExecDirect");
}

// After a statement that changes rows ran: the driver's notices reported
// and logged, and the rows it affected (-1 where the driver does not tell).
SQLLEN ChangeDone(SQLHSTMT hstmt, SQLRETURN rc, CLoggedCall& log) {
    std::string notice;
    if (rc == SQL_SUCCESS_WITH_INFO) {
        const std::vector<CDiagRecord> records = ReadDiagRecords(SQL_HANDLE_STMT, hstmt);
        if (!records.empty()) {
            // The log line gets the first message only; the pending report below gets them all.
            notice = "; notice: " + records.front().m_strMessage;
        }
        ReportDriverNotices(records);
    }
    SQLLEN rows = 0;
    // SQL_NO_DATA is how an update or delete that matched no row ends, so the count stays 0
    // without asking the driver.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(hstmt, &rows))) {
        rows = -1;
    }
    log.RowsAffected(rows, notice);
    return rows;
}

}  // namespace

SQLLEN ExecuteDirect(SQLHDBC hdbc, const std::string& sql, const std::vector<CSqlParam>& params) {
    CLoggedCall log(sql);
    CStmtHandle stmt;
    std::vector<SQLLEN> indicators;
    // Declared outside the try, like the statement, because ChangeDone needs both after it.
    SQLRETURN rc = SQL_ERROR;
    try {
        rc = ExecuteWithParams(hdbc, stmt, sql, params, indicators);
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
    return ChangeDone(stmt.Get(), rc, log);
}

std::optional<std::string> QueryDirect(SQLHDBC hdbc, const std::string& sql,
                                       const std::vector<CSqlParam>& params) {
    CLoggedCall log(sql);
    try {
        CStmtHandle stmt;
        std::vector<SQLLEN> indicators;
        SQLRETURN rc = ExecuteWithParams(hdbc, stmt, sql, params, indicators);
        // An execution that already said SQL_NO_DATA has no row to fetch and goes straight to the
        // empty result.
        if (rc != SQL_NO_DATA) {
            const CCancelScope cancellable(stmt.Get());
            rc = CheckOdbc(SQLFetch(stmt.Get()), SQL_HANDLE_STMT, stmt.Get(), "SQLFetch");
        }
        if (rc == SQL_NO_DATA) {
            log.RowsRead(0);
            return std::nullopt;
        }
        std::string value;
        std::vector<char> scratch;
        bool bNull = false;
        CheckOdbc(GetDataInFull(stmt.Get(), 1, SQL_C_CHAR, value, scratch, &bNull), SQL_HANDLE_STMT,
                  stmt.Get(), "SQLGetData");
        // Logged before the NULL test: a NULL counts as a value read, though the caller gets the
        // same empty result as for no row.
        log.Succeeded("value read");
        if (bNull) {
            return std::nullopt;
        }
        return value;
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
}

SQLLEN CPreparedStatements::Execute(const std::string& sql, const std::vector<CSqlParam>& params) {
    CLoggedCall log(sql);
    try {
        // The key is the exact text, so two statements that differ by one space are prepared
        // separately.
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            CStmtHandle stmt;
            CheckOdbc(stmt.Allocate(m_hdbc), SQL_HANDLE_DBC, m_hdbc, "SQLAllocHandle");
            CheckOdbc(SQLPrepare(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size())),
                      SQL_HANDLE_STMT, stmt.Get(), "SQLPrepare");
            // Stored only after the prepare succeeded; a text that fails leaves no entry, and the
            // next run prepares it afresh.
            it = m_statements.emplace(sql, std::move(stmt)).first;
        }
        const SQLHSTMT hstmt = it->second.Get();
        // All statements share m_indicators, which may move when it is resized. Binding again
        // before each execution points the handle at the current addresses.
        BindParameters(hstmt, params, m_indicators);
        SQLRETURN rc;
        {
            const CCancelScope cancellable(hstmt);
            rc = CheckOdbc(SQLExecute(hstmt), SQL_HANDLE_STMT, hstmt, "SQLExecute");
        }
        const SQLLEN rows = ChangeDone(hstmt, rc, log);
        // Closes any open result but keeps the prepared statement for the next run. It comes after
        // ChangeDone because a further call on the handle replaces its diagnostics.
        SQLFreeStmt(hstmt, SQL_CLOSE);
        return rows;
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
}

void SetAutocommit(SQLHDBC hdbc, bool bOn) {
    CLoggedCall log(bOn ? "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON)"
                        : "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF)");
    try {
        // ODBC takes an integer attribute in the pointer argument itself, hence the casts.
        CheckOdbc(SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                        bOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                    SQL_IS_UINTEGER),
                  SQL_HANDLE_DBC, hdbc, "SQLSetConnectAttr");
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
    log.Succeeded("done");
}

void EndTransaction(SQLHDBC hdbc, SQLSMALLINT nCompletion) {
    {
        CLoggedCall log(nCompletion == SQL_COMMIT ? "SQLEndTran(SQL_COMMIT)"
                                                  : "SQLEndTran(SQL_ROLLBACK)");
        try {
            CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, hdbc, nCompletion), SQL_HANDLE_DBC, hdbc,
                      "SQLEndTran");
        } catch (const CDBException& e) {
            log.Failed(e);
            // Automatic commit comes back; the end's own failure (read before:
            // turning automatic commit on replaces the diagnostics) is what the
            // caller hears, with a failure of that too.
            CDBException error = e;
            try {
                SetAutocommit(hdbc, true);
            } catch (const CDBException& again) {
                error.m_strError += '\n' + again.GetMessageText();
            }
            throw error;
        }
        log.Succeeded("done");
    }
    // Placed after the inner block, so the log entry of the end is finished before SetAutocommit
    // opens its own. A failure here reaches the caller although the transaction has already ended.
    SetAutocommit(hdbc, true);
}

bool IsCursorDeclared(SQLRETURN rc, SQLHSTMT hstmt) {
    if (SQL_SUCCEEDED(rc)) {
        return true;
    }
    // Only the first record decides: 42601 or 0A000 gives false, while 57014 goes on to CheckOdbc.
    // Reading the records leaves them on the handle, so CheckOdbc can still read them.
    const std::vector<CDiagRecord> records = ReadDiagRecords(SQL_HANDLE_STMT, hstmt);
    const std::string state = records.empty() ? std::string() : records.front().m_strSQLState;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (state.rfind("42", 0) == 0 || state == "0A000") {
        return false;
    }
    CheckOdbc(rc, SQL_HANDLE_STMT, hstmt, "SQLExecDirect");
    return true;
}

}  // namespace kestrel
