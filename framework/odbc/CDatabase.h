#pragma once
// A connection to a data source through the driver manager.

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlIdentifier.h"

namespace kestrel {

// A value bound to a parameter marker: its text (nothing for NULL), sent as
// characters for a column of the given SQL type, size and decimal digits.
struct CSqlParam {
    std::optional<std::string> value;
    SQLSMALLINT nSQLType = SQL_VARCHAR;
    SQLULEN nColumnSize = 0;
    SQLSMALLINT nDecimalDigits = 0;
};

// What a connected data source says of itself (read once per connection).
struct CDataSourceInfo {
    std::string strIdentifierQuote = "\"";
    IdentifierCase eIdentifierCase = IdentifierCase::Sensitive;
    std::string strDbmsName;
    std::string strDbmsVersion;  // SQL_DBMS_VER: "15.0.4", "3.40.1", ...
    SQLUINTEGER nGetDataExtensions = 0;
    SQLUSMALLINT nMaxTableName = 0;
    SQLUSMALLINT nMaxSchemaName = 0;
    // Where NULL sorts (SQL_NULL_COLLATION: SQL_NC_HIGH, _LOW, _START, _END;
    // kNullCollationUnknown when the driver does not say).
    static constexpr SQLUSMALLINT kNullCollationUnknown = 0xFFFF;
    SQLUSMALLINT nNullCollation = kNullCollationUnknown;
    bool bOwnCursor = false;  // results are read through Kestrel's own cursor

    bool IsMySqlFamily() const;
};

class CDatabase {
public:
    // Options of OpenEx.
    enum : unsigned {
        openExclusive = 0x0001,    // accepted; ODBC has no exclusive connections
        openReadOnly = 0x0002,     // the connection's access mode is read-only
        useCursorLib = 0x0004,     // accepted; the driver's own forward-only cursors suffice
        noOdbcDialog = 0x0008,     // never ask the user
        forceOdbcDialog = 0x0010,  // always ask for the data source first
    };

    // Seconds a connection attempt may take (default 15).
    static void SetLoginTimeout(unsigned long nSeconds);
    static unsigned long GetLoginTimeout();

    CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    virtual ~CDatabase();

    // Connects to the data source `lpszDSN` (nullptr or "" adds no DSN). The
    // connect text must begin with "ODBC;" (any case), else false without
    // connecting. The flags become the options of OpenEx, which does the work.
    virtual bool Open(const char* lpszDSN, bool bExclusive = false, bool bReadonly = false,
                      const char* lpszConnect = "ODBC;", bool bUseCursorLib = true);

    // Connects with a connect string (an "ODBC;" prefix is dropped). When the
    // string names no data source, the connection prompt is asked for one; when
    // the driver refuses the login, for user and password. A cancelled prompt,
    // or a connection attempt the user gave up waiting for, returns false with
    // no connection; any other failure throws CDBException with the driver's text.
    virtual bool OpenEx(const char* lpszConnectString, unsigned dwOptions = 0);

    // Disconnects; harmless when not connected. Never throws, never waits: the
    // connection is closed on its worker once the work queued there is done.
    virtual void Close();

    bool IsOpen() const { return m_hdbc != SQL_NULL_HDBC; }

    // Executes a statement directly and discards any result. Throws CDBException
    // with the driver's text on failure; the driver's notices of a statement that
    // succeeded with information are shown.
    void ExecuteSQL(const std::string& sql);
    // ExecuteSQL with what the progress dialog says while it runs.
    void RunStatement(std::string what, const std::string& sql);
    // The same with bound parameters (one per '?'); returns the rows affected
    // (-1 when the driver does not tell).
    SQLLEN ExecuteSQL(const std::string& sql, const std::vector<CSqlParam>& params);
    // Runs a query with bound parameters and returns the first column of its
    // first row as text (nothing for NULL or no row).
    std::optional<std::string> QueryValue(const std::string& sql,
                                          const std::vector<CSqlParam>& params = {});

    // Transactions: BeginTrans turns automatic commit off until CommitTrans or
    // Rollback ends the transaction. False when the data source has none.
    bool BeginTrans();
    void CommitTrans();
    void Rollback() noexcept;

    // "ODBC;" and the driver manager's completed connect string.
    const std::string& GetConnect() const { return m_strConnect; }

    // What the connected data source says of itself (read once per connection).
    const std::string& GetIdentifierQuote() const { return m_info.strIdentifierQuote; }
    IdentifierCase GetIdentifierCase() const { return m_info.eIdentifierCase; }
    const std::string& GetDbmsName() const { return m_info.strDbmsName; }
    const std::string& GetDbmsVersion() const { return m_info.strDbmsVersion; }
    SQLUINTEGER GetGetDataExtensions() const { return m_info.nGetDataExtensions; }
    // Where the data source sorts NULL (CDataSourceInfo::nNullCollation).
    SQLUSMALLINT GetNullCollation() const { return m_info.nNullCollation; }
    // MySQL or MariaDB, which share their SQL's quirks.
    bool IsMySqlFamily() const { return m_info.IsMySqlFamily(); }
    // The longest table and schema names the data source takes (0: no limit known).
    SQLUSMALLINT GetMaxTableNameLength() const { return m_info.nMaxTableName; }
    SQLUSMALLINT GetMaxSchemaNameLength() const { return m_info.nMaxSchemaName; }
    // Results are read through a cursor of Kestrel's own, a block of rows at a
    // time (PostgreSQL; see DriverOptions.h).
    bool ReadsThroughOwnCursor() const { return m_info.bOwnCursor; }

    // A name as it goes into a statement of this data source (see SqlName).
    std::string SqlName(std::string_view name) const;
    // An exact name (as the catalog lists it or the driver describes a column):
    // quoted unless it is plain and safe from the data source's case folding.
    std::string ExactSqlName(std::string_view name) const;

    // Runs work on this connection's worker thread while the caller waits (see
    // DriverWork.h); work running in the background (a listing) is stopped
    // first. The work must own what it touches.
    template <class F>
    auto RunDriverWork(std::string what, F work) -> std::invoke_result_t<F&> {
        StopBackgroundWork();
        return RunOnWorker(m_pWorker.get(), std::move(what), Canceller(), std::move(work));
    }
    // Work that runs in the background on the worker (a listing), not waited
    // for; stop is how a later command stops it (on the caller's thread).
    // Without a worker the work runs at once.
    void PostBackgroundWork(std::function<void()> work, std::function<void()> stop);
    // Stops the background work, if any (what the next command does first).
    void StopBackgroundWork();
    // The background work has ended (called by it, on the caller's thread).
    void BackgroundWorkEnded() { m_stopBackground = nullptr; }
    // Lets an object go on the worker, after the work queued before it (a
    // recordset whose statement must not be freed while the connection works).
    void DisposeOnWorker(std::shared_ptr<void> pObject);
    // Asks the data source to stop what runs on this connection. The request
    // goes out on a thread of its own: calling it never waits, also when the
    // data source does not answer.
    std::function<void()> Canceller() const;
    bool IsWorkerBusy() const { return m_pWorker && m_pWorker->IsBusy(); }

    SQLHDBC m_hdbc = SQL_NULL_HDBC;

private:
    bool Connect(std::string connect, unsigned dwOptions);
    void Disconnect() noexcept;

    std::shared_ptr<CEnvHandle> m_pEnv;
    std::string m_strConnect;
    CDataSourceInfo m_info;
    std::unique_ptr<CDriverWorker> m_pWorker;  // while connected
    std::function<void()> m_stopBackground;    // while background work runs
};

// Binds the parameters to a statement (the values must outlive its execution).
void BindParameters(SQLHSTMT hstmt, const std::vector<CSqlParam>& params,
                    std::vector<SQLLEN>& indicators);
// Runs a statement on a connection and discards its result: what ExecuteSQL
// does, for work that runs on the worker. Returns the rows affected (-1: unknown).
SQLLEN ExecuteDirect(SQLHDBC hdbc, const std::string& sql,
                     const std::vector<CSqlParam>& params = {});
// Runs a query on a connection: what QueryValue does, for work that runs on the worker.
std::optional<std::string> QueryDirect(SQLHDBC hdbc, const std::string& sql,
                                       const std::vector<CSqlParam>& params = {});

}  // namespace kestrel
