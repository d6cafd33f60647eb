#pragma once
// One run of the SQL page: statements run one after another on the page's own
// connection, on its worker, in the background. Each runs with SQLExecDirect on
// a statement of its own, as it is (no cursor of Kestrel's around it); every
// result it gives (SQLMoreResults) is read: rows in batches as they arrive
// (the same batches the Data page's listing hands on), or the rows affected;
// the driver's messages of every call that succeeded with information go
// with it. The run ends at the last statement, at the first that fails, or
// when it is stopped (Stop cancels the statement that runs). Qt-free: what
// happens is handed to a sink, on the worker.

#include <sql.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/CBackgroundWork.h"
#include "data/CRowStore.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/odbc/OdbcDiag.h"

namespace kestrel {

// What happens in a run (CSqlRun::CEvent), in order: for each statement
// Started, then for each of its results Columns (rows only), Rows...,
// ResultEnded; then StatementEnded; at last RunEnded.
struct CSqlRunEvent {
    enum class Kind { Started, Columns, Rows, ResultEnded, StatementEnded, RunEnded };
    Kind eKind = Kind::Started;
    int nStatement = 0;                   // its position in the run
    std::vector<CODBCFieldInfo> columns;  // Columns
    std::shared_ptr<CRowBatch> pRows;     // Rows
    // ResultEnded: rows read (a row result) or affected (-1: the driver
    // does not tell); bStopped: the rows were not read to their end.
    bool bRowResult = false;
    long long nRows = 0;
    bool bStopped = false;
    bool bBudget = false;
    // The driver's messages (notices, warnings) that came with the result
    // or the statement.
    std::vector<CDiagRecord> messages;
    // StatementEnded: how long it took, and how it failed (nothing: it
    // did not; bCancelled: the user's Stop ended it).
    std::chrono::microseconds duration{0};
    std::exception_ptr error;
    bool bCancelled = false;
};

// Stop asks the run to stop after the row it reads (the caller also cancels
// the statement that waits on the data source); Detach forgets the sink
// (CBackgroundWork).
class CSqlRun : public CBackgroundWork<std::function<void(CSqlRunEvent)>> {
public:
    using CEvent = CSqlRunEvent;
    using CSink = std::function<void(CEvent)>;

    // bManualCommit: automatic commit is turned off first (the statements run
    // in a transaction the page ends with Commit or Rollback). bOwnCursor: a
    // query is read through a cursor of Kestrel's own, a block of rows at a
    // time (PostgreSQL; CDatabase::ReadsThroughOwnCursor).
    CSqlRun(std::vector<std::string> statements, bool bManualCommit, bool bOwnCursor = false);

    // The work, on the worker: runs the statements on the connection.
    void Run(SQLHDBC hdbc);

private:
    void Hand(CEvent event);
    // Runs one statement with all its results; false when it failed or was stopped.
    bool RunStatement(SQLHDBC hdbc, int nStatement, const std::string& sql);
    struct CReader;
    // Runs read, which reads a row result into reader; the rows read are
    // handed on. A stop that cancelled a call is a stop; any other failure is
    // returned.
    std::exception_ptr ReadResult(CReader& reader, const std::function<void()>& read);
    // Hands the result's end on, then throws its failure (if any).
    void EndResult(CReader& reader, const std::exception_ptr& failure);
    // Reads the rows of the current result; its end is handed on.
    void ReadRows(SQLHDBC hdbc, SQLHSTMT hstmt, int nStatement, std::vector<CDiagRecord> messages);
    // The query through Kestrel's own cursor, its rows as one result; false
    // when the data source refused the cursor for it (it then runs as it is).
    bool RunThroughCursor(SQLHDBC hdbc, SQLHSTMT hstmt, int nStatement, const std::string& sql);
    // The result's columns described, bound and handed on.
    void Describe(SQLHDBC hdbc, SQLHSTMT hstmt, CReader& reader);
    // Fetches the rows of the statement's result into batches; the rows fetched.
    long long ReadBlock(SQLHSTMT hstmt, CReader& reader);
    void HandBatch(CReader& reader);

    std::vector<std::string> m_statements;
    bool m_bManualCommit;
    bool m_bOwnCursor;
};

}  // namespace kestrel
