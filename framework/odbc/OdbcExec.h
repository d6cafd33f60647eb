#pragma once
// Statements run directly on a connection handle: what the database object's
// statements do, for work that runs on the connection's worker. Every call is
// checked (CheckOdbc) and logged; a notice of a statement that succeeded with
// information is reported (PendingReports.h).

#include <sql.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/odbc/OdbcHandle.h"

namespace kestrel {

// A value bound to a parameter marker: its text (nothing for NULL), sent as
// characters (bytes, with bBinary) for a column of the given SQL type, size
// and decimal digits.
struct CSqlParam {
    std::optional<std::string> value;
    SQLSMALLINT nSQLType = SQL_VARCHAR;
    SQLULEN nColumnSize = 0;
    SQLSMALLINT nDecimalDigits = 0;
    bool bBinary = false;
};

// Binds the parameters to a statement (the values must outlive its execution).
void BindParameters(SQLHSTMT hstmt, const std::vector<CSqlParam>& params,
                    std::vector<SQLLEN>& indicators);
// Runs a statement and discards its result. Returns the rows affected (-1: unknown).
SQLLEN ExecuteDirect(SQLHDBC hdbc, const std::string& sql,
                     const std::vector<CSqlParam>& params = {});
// Runs a query and returns the first column of its first row as text
// (nothing for NULL or no row).
std::optional<std::string> QueryDirect(SQLHDBC hdbc, const std::string& sql,
                                       const std::vector<CSqlParam>& params = {});
// Statements run many times with other parameters: each text is prepared
// once on the connection (a statement handle of its own), then executed with
// the parameters of each run. For work on the worker; every run is logged.
class CPreparedStatements {
public:
    explicit CPreparedStatements(SQLHDBC hdbc) : m_hdbc(hdbc) {}
    // Runs sql with the parameters; returns the rows affected (-1: unknown).
    // Throws CDBException on failure.
    SQLLEN Execute(const std::string& sql, const std::vector<CSqlParam>& params);

private:
    SQLHDBC m_hdbc;
    std::map<std::string, CStmtHandle> m_statements;
    std::vector<SQLLEN> m_indicators;
};

// Automatic commit on or off.
void SetAutocommit(SQLHDBC hdbc, bool bOn);
// Ends the transaction (SQL_COMMIT or SQL_ROLLBACK); automatic commit comes
// back whatever the end was.
void EndTransaction(SQLHDBC hdbc, SQLSMALLINT nCompletion);

// What "DECLARE <cursor> ... CURSOR ... FOR <statement>" on hstmt returned
// (rc): true when the cursor is declared; false when the data source refused
// a cursor for the statement (SQLSTATE class 42, a syntax or access rule:
// SELECT ... INTO, a data-modifying WITH; 0A000, a feature it lacks), which
// then runs as it is and says its own words. Any other failure (cancelled,
// the connection lost, an error of the query itself) is the statement's and
// throws CDBException naming SQLExecDirect.
bool IsCursorDeclared(SQLRETURN rc, SQLHSTMT hstmt);

}  // namespace kestrel
