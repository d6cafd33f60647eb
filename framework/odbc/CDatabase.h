#pragma once
// A connection to a data source through the driver manager. The connection
// itself (CConnection) is shared with the recordsets and the work made on it;
// this object holds it while it is open, on the window's thread.

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/odbc/CConnection.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CRecordset;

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
    // connection is closed on its worker once the work queued there is done
    // and nothing made on it holds it any more.
    virtual void Close();

    bool IsOpen() const { return m_pConnection != nullptr; }
    // The open connection (nullptr when closed): what work and recordsets
    // made on this database keep using.
    const std::shared_ptr<CConnection>& GetConnection() const { return m_pConnection; }

    // Executes a statement directly and discards any result. Throws CDBException
    // with the driver's text on failure; the driver's notices of a statement that
    // succeeded with information are reported (PendingReports.h).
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
    // Never throws: a failure (the connection is broken, nothing was
    // committed) is reported (PendingReports.h).
    void Rollback() noexcept;

    // "ODBC;" and the driver manager's completed connect string ("" when closed).
    const std::string& GetConnect() const;

    // What the connected data source says of itself (defaults when closed).
    const CDataSourceInfo& GetInfo() const;
    const std::string& GetIdentifierQuote() const { return GetInfo().strIdentifierQuote; }
    IdentifierCase GetIdentifierCase() const { return GetInfo().eIdentifierCase; }
    const std::string& GetDbmsName() const { return GetInfo().strDbmsName; }
    const std::string& GetDbmsVersion() const { return GetInfo().strDbmsVersion; }
    // Where the data source sorts NULL (CDataSourceInfo::nNullCollation).
    SQLUSMALLINT GetNullCollation() const { return GetInfo().nNullCollation; }
    // MySQL or MariaDB, which share their SQL's quirks.
    bool IsMySqlFamily() const { return GetInfo().IsMySqlFamily(); }
    // The longest table and schema names the data source takes (0: no limit known).
    SQLUSMALLINT GetMaxTableNameLength() const { return GetInfo().nMaxTableName; }
    SQLUSMALLINT GetMaxSchemaNameLength() const { return GetInfo().nMaxSchemaName; }
    // Results are read through a cursor of Kestrel's own, a block of rows at a
    // time (PostgreSQL; see DriverOptions.h).
    bool ReadsThroughOwnCursor() const { return GetInfo().bOwnCursor; }
    // Opened read-only (openReadOnly): the data source refuses every change.
    bool IsReadOnly() const { return GetInfo().bReadOnly; }

    // A name as it goes into a statement of this data source (see SqlName).
    std::string SqlName(std::string_view name) const { return GetInfo().SqlName(name); }
    // An exact name (as the catalog lists it or the driver describes a column):
    // quoted unless it is plain and safe from the data source's case folding.
    std::string ExactSqlName(std::string_view name) const { return GetInfo().ExactSqlName(name); }

    // Runs work on this connection's worker thread while the caller waits (see
    // DriverWork.h); work running in the background (a listing) is stopped
    // first. The work must own what it touches.
    template <class F>
    auto RunDriverWork(std::string what, F work) -> std::invoke_result_t<F&> {
        StopBackgroundWork();
        return RunOnWorker(m_pConnection ? m_pConnection->GetWorker() : nullptr, std::move(what),
                           Canceller(), std::move(work));
    }
    // RunDriverWork for work on the open connection's handle: work(hdbc). The
    // work holds the connection, so it keeps the one it was given whatever the
    // window does meanwhile. CDBException when the connection is not open.
    template <class F>
    auto RunOnConnection(std::string what, F work) -> std::invoke_result_t<F&, SQLHDBC> {
        if (!m_pConnection) {
            throw CDBException(SQL_ERROR, "The connection is not open.");
        }
        return RunDriverWork(std::move(what),
                             [pConnection = m_pConnection, work = std::move(work)]() mutable {
                                 return work(pConnection->GetHandle());
                             });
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
    // Closes a recordset on the worker, after the work queued before it (at
    // once without a worker); it goes when its last holder lets it go.
    void CloseOnWorker(std::shared_ptr<CRecordset> pRecordset);
    // Asks the data source to stop what runs on this connection. The request
    // goes out on a thread of its own: calling it never waits, also when the
    // data source does not answer.
    std::function<void()> Canceller() const;

private:
    bool Connect(std::string connect, unsigned dwOptions);
    void Disconnect() noexcept;

    std::shared_ptr<CConnection> m_pConnection;  // while connected
    std::function<void()> m_stopBackground;      // while background work runs
};

}  // namespace kestrel
