/*
 * Runs a list of SQL statements in order on one ODBC connection and hands what happens to a sink
 * as events. A statement gives Started, then for a row result Columns, Rows and ResultEnded, for
 * another result just ResultEnded, and at its end StatementEnded; RunEnded closes the run.
 * RunStatement executes the text directly or, for a PostgreSQL query, through a server cursor read
 * in blocks. Both ways share a CReader, which ReadResult, Describe, ReadBlock and EndResult fill
 * and hand on. An error or a stop ends the run, while a result cut short by the memory budget does
 * not.
 */
#include "sql/CSqlRun.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "data/CListing.h"
#include "data/CRowBatcher.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"
#include "sql/SqlScript.h"

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;

// Rows a block of Kestrel's own cursor (PostgreSQL), as the Data page reads them.
constexpr long long kCursorBlockRows = 10000;
// Columns wider than this are read with SQLGetData instead of a bound buffer.
constexpr SQLLEN kMaxBoundBytes = 8192;

// Must be called before the next call on the handle, since ODBC replaces a handle's diagnostics
// with each call.
std::vector<CDiagRecord> Messages(SQLRETURN rc, SQLHSTMT hstmt) {
    if (rc != SQL_SUCCESS_WITH_INFO) {
        return {};
    }
    return ReadDiagRecords(SQL_HANDLE_STMT, hstmt);
}

// A statement that a cursor can be declared for: a query (a WITH may hold
// statements that change rows, which a cursor refuses: it runs as it is).
bool IsCursorQuery(const std::string& sql) {
    // "SELECT 1; DELETE FROM t" starts with SELECT but splits into two statements, so it is run
    // directly.
    const std::string word = FirstKeyword(sql);
    // One statement: a text of several would run the rest beside the cursor.
    return (word == "SELECT" || word == "VALUES" || word == "TABLE") &&
           SplitScript(sql, CSqlDialect::ForDbms("PostgreSQL")).size() == 1;
}

// One result column as the reader keeps it.
struct CColumn {
    CODBCFieldInfo info;
    bool bBinary = false;
    bool bBound = false;
    // While the column is bound, the driver writes to the addresses of buffer and indicator. The
    // vector of columns may be moved whole, which keeps its elements in place, but neither it nor
    // a buffer may be copied or resized until SQL_UNBIND.
    std::vector<char> buffer;
    SQLLEN indicator = 0;
};

std::vector<CColumn> DescribeColumns(SQLHSTMT hstmt, SQLSMALLINT nCount, SQLUINTEGER extensions) {
    std::vector<CColumn> columns(static_cast<std::size_t>(nCount));
    std::vector<SQLCHAR> name(256);
    // Bound columns come first; once one is read with SQLGetData, so are the
    // rest (unless the driver takes any order). A bound value that did not fit
    // is completed with SQLGetData, which needs SQL_GD_BOUND.
    bool bBind = (extensions & SQL_GD_BOUND) != 0;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(nCount); ++i) {
        CColumn& column = columns[i - 1];
        SQLSMALLINT nameLength = 0;
        SQLRETURN rc =
            SQLDescribeCol(hstmt, i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                           &nameLength, &column.info.m_nSQLType, &column.info.m_nPrecision,
                           &column.info.m_nScale, &column.info.m_nNullability);
        // The reported length leaves out the terminating zero, so a name of 256 bytes does not fit
        // in 256 and is asked for again with 257. The larger buffer stays for the columns that
        // follow.
        if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            rc = SQLDescribeCol(hstmt, i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                &nameLength, &column.info.m_nSQLType, &column.info.m_nPrecision,
                                &column.info.m_nScale, &column.info.m_nNullability);
        }
        CheckOdbc(rc, SQL_HANDLE_STMT, hstmt, "SQLDescribeCol");
        column.info.m_strName.assign(reinterpret_cast<const char*>(name.data()));
        column.bBinary = IsBinaryType(column.info.m_nSQLType);
        SQLLEN display = 0;
        if (!SQL_SUCCEEDED(
                SQLColAttribute(hstmt, i, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display))) {
            // An unknown size counts as 0, which leaves the column unbound.
            display = 0;
        }
        // Text is given four bytes a character, the most UTF-8 needs, and one for the terminating
        // zero. The display size of binary data counts two hex digits a byte. A display size of
        // 100 thus gives 401 bytes for text and 51 for binary; text of 2047 characters (8189
        // bytes) is still bound, 2048 (8193) is not.
        const SQLLEN bytes = column.bBinary ? display / 2 + 1 : display * 4 + 1;
        const bool bFits = !IsLongType(column.info.m_nSQLType) && display > 0 &&
                           display != SQL_NO_TOTAL && bytes <= kMaxBoundBytes;
        if (bBind && bFits) {
            column.bBound = true;
            // At least 2 bytes: a binary column with display size 1 would come out at 1.
            column.buffer.resize(static_cast<std::size_t>(std::max<SQLLEN>(bytes, 2)));
            CheckOdbc(SQLBindCol(hstmt, i, column.bBinary ? SQL_C_BINARY : SQL_C_CHAR,
                                 column.buffer.data(), static_cast<SQLLEN>(column.buffer.size()),
                                 &column.indicator),
                      SQL_HANDLE_STMT, hstmt, "SQLBindCol");
        } else if (!(extensions & SQL_GD_ANY_COLUMN)) {
            // From here on no column is bound. With a number, a long text and another number, the
            // last is read with SQLGetData too, though it would fit a buffer.
            bBind = false;
        }
    }
    return columns;
}

}  // namespace

CSqlRun::CSqlRun(std::vector<std::string> statements, bool bManualCommit, bool bOwnCursor)
    : m_statements(std::move(statements)),
      m_bManualCommit(bManualCommit),
      m_bOwnCursor(bOwnCursor) {}

// Moves the event to the sink. Without a sink the event is dropped and the run goes on.
void CSqlRun::Hand(CEvent event) {
    WithSink([&](const CSink& sink) {
        if (sink) {
            sink(std::move(event));
        }
    });
}

void CSqlRun::Run(SQLHDBC hdbc) {
    bool bGoOn = true;
    if (m_bManualCommit) {
        try {
            SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
            CheckOdbc(SQLGetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr),
                      SQL_HANDLE_DBC, hdbc, "SQLGetConnectAttr");
            // Autocommit is turned off only where it is still on, and it stays off after the run:
            // nothing here commits or rolls back.
            if (autocommit == SQL_AUTOCOMMIT_ON) {
                SetAutocommit(hdbc, false);
            }
        } catch (...) {
            // The failure is reported as a StatementEnded that no Started came before. No
            // statement runs, but RunEnded still follows.
            CEvent event;
            event.eKind = CEvent::Kind::StatementEnded;
            event.error = std::current_exception();
            Hand(std::move(event));
            bGoOn = false;
        }
    }
    for (std::size_t i = 0; bGoOn && i < m_statements.size(); ++i) {
        // Looked at before each statement, so a stop that comes between two of them keeps the next
        // from starting.
        if (IsStopping()) {
            break;
        }
        bGoOn = RunStatement(hdbc, static_cast<int>(i), m_statements[i]);
    }
    CEvent end;
    end.eKind = CEvent::Kind::RunEnded;
    end.bStopped = IsStopping();
    // RunEnded is handed on whichever way the loop ended, and nothing follows it.
    EndWithSink([&](const CSink& sink) {
        if (sink) {
            sink(std::move(end));
        }
    });
}

// Returns whether the run may go on to the next statement. Exceptions end here: they become part
// of the StatementEnded event.
bool CSqlRun::RunStatement(SQLHDBC hdbc, int nStatement, const std::string& sql) {
    CEvent started;
    started.eKind = CEvent::Kind::Started;
    started.nStatement = nStatement;
    Hand(std::move(started));

    CEvent ended;
    ended.eKind = CEvent::Kind::StatementEnded;
    ended.nStatement = nStatement;
    const Clock::time_point start = Clock::now();
    CLoggedCall log(sql);
    std::string outcome;
    try {
        CStmtHandle stmt;
        CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
        // A query on PostgreSQL reads through a cursor of Kestrel's own, a block
        // of rows at a time, so the driver never holds the whole result (not
        // inside the page's transaction, which a refused DECLARE would spoil).
        if (m_bOwnCursor && !m_bManualCommit && IsCursorQuery(sql) &&
            RunThroughCursor(hdbc, stmt.Get(), nStatement, sql)) {
            log.Succeeded("rows read");
            ended.duration =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            // A stop while the cursor was read is already told by bStopped in ResultEnded, so the
            // event for the statement's end carries no error. A result cut by the budget leaves
            // IsStopping false, and the next statement runs.
            const bool bDone = !IsStopping();
            Hand(std::move(ended));
            return bDone;
        }
        // Also reached when the cursor was refused: the same handle then runs the text as it was
        // written.
        SQLRETURN rc;
        {
            const CCancelScope cancellable(stmt.Get());
            rc = SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size()));
        }
        CheckOdbc(rc, SQL_HANDLE_STMT, stmt.Get(), "SQLExecDirect");
        std::vector<CDiagRecord> messages = Messages(rc, stmt.Get());
        int nResults = 0;
        // One pass for each result, until SQLMoreResults answers SQL_NO_DATA. A text with an
        // INSERT and a SELECT takes two passes and is logged as "2 results".
        while (true) {
            SQLSMALLINT nColumns = 0;
            // After SQL_NO_DATA there is no result to ask about; nColumns stays 0 and the branch
            // without rows reports 0.
            if (rc != SQL_NO_DATA) {
                CheckOdbc(SQLNumResultCols(stmt.Get(), &nColumns), SQL_HANDLE_STMT, stmt.Get(),
                          "SQLNumResultCols");
            }
            ++nResults;
            if (nColumns > 0) {
                ReadRows(hdbc, stmt.Get(), nStatement, std::move(messages));
                // Left before SQLMoreResults, which could wait for the results nobody wants any
                // more.
                if (IsStopping()) {
                    break;
                }
            } else {
                CEvent result;
                result.eKind = CEvent::Kind::ResultEnded;
                result.nStatement = nStatement;
                SQLLEN rows = 0;
                if (rc == SQL_NO_DATA) {
                    rows = 0;  // nothing matched (a searched UPDATE or DELETE)
                } else if (!SQL_SUCCEEDED(SQLRowCount(stmt.Get(), &rows))) {
                    // Negative stands for unknown, so that it is not taken for a count of 0.
                    rows = -1;
                }
                result.nRows = rows;
                result.messages = std::move(messages);
                // The first count is kept for the log, which uses it when the statement had a
                // single result.
                if (outcome.empty()) {
                    outcome = std::to_string(rows) + " rows affected";
                }
                Hand(std::move(result));
            }
            messages.clear();
            {
                const CCancelScope cancellable(stmt.Get());
                rc = SQLMoreResults(stmt.Get());
            }
            if (rc == SQL_NO_DATA) {
                break;
            }
            CheckOdbc(rc, SQL_HANDLE_STMT, stmt.Get(), "SQLMoreResults");
            messages = Messages(rc, stmt.Get());
        }
        log.Succeeded(nResults > 1 ? std::to_string(nResults) + " results"
                                   : (outcome.empty() ? std::string("rows read") : outcome));
    } catch (const CDBException& e) {
        log.Failed(e);
        // A driver error during a stop is taken for the effect of the cancel, so the statement
        // counts as cancelled and carries no error.
        if (IsStopping()) {
            ended.bCancelled = true;
        } else {
            ended.error = std::current_exception();
        }
    } catch (...) {
        log.Failed("failed");
        ended.error = std::current_exception();
    }
    // The time runs from before the handle was allocated and includes handing the rows to the
    // sink.
    ended.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const bool bOk = !ended.error && !ended.bCancelled && !IsStopping();
    Hand(std::move(ended));
    return bOk;
}

// One row result as it is read: its columns, bound once, and the batch
// being filled; over Kestrel's own cursor, block after block.
struct CSqlRun::CReader {
    // The closing event is prepared at the start and completed while rows are read: ReadBlock
    // counts into nRows and sets the stop flags, and EndResult hands it on.
    CReader(int nOfStatement, std::vector<CDiagRecord> messages) : nStatement(nOfStatement) {
        result.eKind = CEvent::Kind::ResultEnded;
        result.nStatement = nStatement;
        result.bRowResult = true;
        result.messages = std::move(messages);
    }

    int nStatement = 0;
    std::vector<CColumn> columns;
    // Keeps the cursor way from describing and binding again for each block.
    bool bDescribed = false;
    CEvent result;
    // Batches as the Data page's listing hands them on, in its budget.
    CRowBatcher batcher{CListing::GetMemoryBudget()};
    // Kept across cells so their memory is used again. A cell's text may be a view of value, so it
    // has to be added before the next read overwrites it.
    std::string value;
    std::string hex;
    std::vector<char> scratch;
};

// Binds the columns and hands on Columns before any row is fetched into a batch, so a result with
// no rows still shows its headings.
void CSqlRun::Describe(SQLHDBC hdbc, SQLHSTMT hstmt, CReader& reader) {
    SQLUINTEGER extensions = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(hdbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) {
        extensions = 0;  // nothing bound: every value read with SQLGetData
    }
    SQLSMALLINT nCount = 0;
    CheckOdbc(SQLNumResultCols(hstmt, &nCount), SQL_HANDLE_STMT, hstmt, "SQLNumResultCols");
    reader.columns = DescribeColumns(hstmt, nCount, extensions);
    reader.bDescribed = true;
    CEvent described;
    described.eKind = CEvent::Kind::Columns;
    described.nStatement = reader.nStatement;
    for (const CColumn& column : reader.columns) {
        described.columns.push_back(column.info);
    }
    Hand(std::move(described));
}

void CSqlRun::HandBatch(CReader& reader) {
    reader.batcher.HandOn([&](std::shared_ptr<CRowBatch> pBatch) {
        CEvent rows;
        rows.eKind = CEvent::Kind::Rows;
        rows.nStatement = reader.nStatement;
        rows.pRows = std::move(pBatch);
        Hand(std::move(rows));
    });
}

// Reads until the driver has no more rows, a stop, or the budget. Returns the rows fetched, which
// RunThroughCursor compares with the block size; result.nRows instead counts the rows listed, over
// all blocks.
long long CSqlRun::ReadBlock(SQLHSTMT hstmt, CReader& reader) {
    long long nRead = 0;
    while (true) {
        if (IsStopping()) {
            reader.result.bStopped = true;
            break;
        }
        SQLRETURN rc;
        {
            const CCancelScope cancellable(hstmt);
            rc = SQLFetch(hstmt);
        }
        if (rc == SQL_NO_DATA) {
            break;
        }
        CheckOdbc(rc, SQL_HANDLE_STMT, hstmt, "SQLFetch");
        ++nRead;
        // Asked for again with each row, because HandBatch may have given the previous batch away.
        CRowBatch& cells = reader.batcher.Batch();
        for (std::size_t c = 0; c < reader.columns.size(); ++c) {
            CColumn& column = reader.columns[c];
            std::string_view text;
            bool bNull = false;
            // NULL and SQL_NO_TOTAL are negative indicators and would pass the length test below,
            // so they are ruled out first. Text must leave room for the terminating zero: a buffer
            // of 401 holds a whole value up to 400 bytes, while a binary buffer of 51 may be full.
            if (column.bBound && column.indicator == SQL_NULL_DATA) {
                bNull = true;
            } else if (column.bBound && column.indicator != SQL_NO_TOTAL &&
                       column.indicator <=
                           static_cast<SQLLEN>(column.buffer.size()) - (column.bBinary ? 0 : 1)) {
                text = std::string_view(column.buffer.data(),
                                        static_cast<std::size_t>(column.indicator));
            } else {
                // Not bound, or longer than its buffer: read in full.
                const SQLRETURN rcData = GetDataInFull(hstmt, static_cast<SQLUSMALLINT>(c + 1),
                                                       column.bBinary ? SQL_C_BINARY : SQL_C_CHAR,
                                                       reader.value, reader.scratch, &bNull);
                // One value that cannot be read gets a marker in its cell; the row and the result
                // go on.
                if (!SQL_SUCCEEDED(rcData)) {
                    cells.AddCell(CRowBatcher::kErrorText);  // never another cell's text
                    continue;
                }
                text = reader.value;
            }
            if (bNull) {
                cells.AddNullCell();
            } else if (column.bBinary) {
                // Written to a string of its own, since text may be a view of reader.value.
                ToHex(text, reader.hex);
                cells.AddCell(reader.hex);
            } else {
                cells.AddCell(text);
            }
        }
        // A row that would pass the budget is not listed.
        if (!reader.batcher.RowFits()) {
            // The cells of this row are already in the batch and are taken out again. It is not
            // counted in nRows, so the count matches the rows handed on.
            cells.DropUnendedRow();
            reader.result.bStopped = true;
            reader.result.bBudget = true;
            break;
        }
        cells.EndRow();
        ++reader.result.nRows;
        if (reader.batcher.IsDue(reader.result.nRows)) {
            HandBatch(reader);
        }
    }
    return nRead;
}

// Runs read and holds back its exception, so that the rows read before a failure still reach the
// sink. The caller can then clean up the handle before EndResult throws the failure on. An
// exception during a stop counts as the stop and is not returned.
std::exception_ptr CSqlRun::ReadResult(CReader& reader, const std::function<void()>& read) {
    std::exception_ptr failure;
    try {
        read();
    } catch (...) {
        if (IsStopping()) {
            reader.result.bStopped = true;
        } else {
            failure = std::current_exception();
        }
    }
    HandBatch(reader);
    return failure;
}

// ResultEnded goes out before the failure is thrown, so the sink sees the result closed before the
// statement's error. The reader's result is moved away here, so its flags must be read earlier.
void CSqlRun::EndResult(CReader& reader, const std::exception_ptr& failure) {
    Hand(std::move(reader.result));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CSqlRun::ReadRows(SQLHDBC hdbc, SQLHSTMT hstmt, int nStatement,
                       std::vector<CDiagRecord> messages) {
    CReader reader(nStatement, std::move(messages));
    const std::exception_ptr failure = ReadResult(reader, [&] {
        Describe(hdbc, hstmt, reader);
        ReadBlock(hstmt, reader);
    });
    // The rest of a result not read to its end is let go; the statement's
    // further results (SQLMoreResults) come after it.
    if (reader.result.bStopped || failure) {
        SQLFreeStmt(hstmt, SQL_CLOSE);
    }
    // The driver still holds the addresses of the reader's buffers, which go when this method
    // returns; a later fetch on the handle would write into freed memory. It comes before
    // EndResult because that may throw.
    SQLFreeStmt(hstmt, SQL_UNBIND);
    EndResult(reader, failure);
}

bool CSqlRun::RunThroughCursor(SQLHDBC hdbc, SQLHSTMT hstmt, int nStatement,
                               const std::string& sql) {
    // The number is shared by all runs, so a cursor whose CLOSE failed cannot clash with the name
    // of a later one on the same connection.
    static std::atomic<unsigned long> nCursors{0};
    const std::string cursor = "kestrel_sql_" + std::to_string(++nCursors);
    const auto run = [hstmt](const std::string& text) {
        // A handle with an open result refuses another execution. SQL_CLOSE keeps the column
        // bindings, so the buffers bound for the first block serve the next ones.
        SQLFreeStmt(hstmt, SQL_CLOSE);
        const CCancelScope cancellable(hstmt);
        return SQLExecDirect(hstmt, SqlText(text), static_cast<SQLINTEGER>(text.size()));
    };
    // WITH HOLD, as the Data page's: the statements that follow commit at once.
    SQLRETURN rc = run("DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + sql);
    // What a cursor cannot hold (SELECT ... INTO, a syntax error) runs as it
    // is, and says its own words.
    if (!IsCursorDeclared(rc, hstmt)) {
        // Nothing of a result has been handed on yet, so RunStatement can start over with the
        // plain text.
        return false;
    }
    // Messages the driver gave with the DECLARE are handed on with the result.
    CReader reader(nStatement, Messages(rc, hstmt));
    const std::exception_ptr failure = ReadResult(reader, [&] {
        const std::string fetch =
            "FETCH FORWARD " + std::to_string(kCursorBlockRows) + " FROM " + cursor;
        while (true) {
            CheckOdbc(run(fetch), SQL_HANDLE_STMT, hstmt, "SQLExecDirect");
            // The columns are known from the first FETCH, as the DECLARE itself returns none.
            if (!reader.bDescribed) {
                Describe(hdbc, hstmt, reader);
            }
            const long long nBlock = ReadBlock(hstmt, reader);
            // A short block is the last one: 25000 rows come as 10000, 10000 and 5000. With
            // exactly 20000 a third FETCH returns no rows and ends the loop.
            if (reader.result.bStopped || nBlock < kCursorBlockRows) {
                break;
            }
        }
    });
    run("CLOSE " + cursor);  // the server lets go of the rows it kept; a failure changes nothing
    SQLFreeStmt(hstmt, SQL_CLOSE);
    SQLFreeStmt(hstmt, SQL_UNBIND);
    // A failure thrown here lands in RunStatement's handlers, as one from ReadRows does.
    EndResult(reader, failure);
    // True means the cursor took the statement, even if reading was stopped, so it is not run a
    // second time.
    return true;
}

}  // namespace kestrel
