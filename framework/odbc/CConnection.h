#pragma once
// One connection to a data source as it was made: its handles, the completed
// connect string, what the data source says of itself, and the worker thread
// that runs its driver work. Nothing of it changes once it is made, so any
// thread may read it. The database object shares it with the recordsets and
// the work made on it: work the user gave up waiting for, and a recordset that
// outlives its database object, keep using the connection they were made on,
// never another one or freed memory. The connection is closed when the last
// of them lets it go, on its worker after the work queued there.

#include <sql.h>

#include <memory>
#include <string>
#include <string_view>

#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlIdentifier.h"

namespace kestrel {

class IConnectionPrompt;

// What a connected data source says of itself (read once, when connected).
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
    bool bTransactions = false;  // SQL_TXN_CAPABLE is not SQL_TC_NONE
    bool bOwnCursor = false;     // results are read through Kestrel's own cursor
    // The driver reads a statement's whole result when it executes (and has
    // no option that streams): MariaDB's and MySQL's Connector/ODBC, SQLite's
    // driver where the data source turns its stepping (StepAPI) off.
    bool bHoldsWholeResults = false;
    bool bReadOnly = false;  // opened read-only: the data source refuses changes

    bool IsMySqlFamily() const;
    bool IsSqlite() const;
    // A name as it goes into a statement of this data source (see SqlName).
    std::string SqlName(std::string_view name) const;
    // An exact name (as the catalog lists it or the driver describes a
    // column): quoted unless it is plain and safe from the case folding.
    std::string ExactSqlName(std::string_view name) const;
};

class CConnection {
public:
    // Connects (on the calling thread), asking the prompt for a login again as
    // long as the driver refuses it and the user answers. nullptr when the
    // user cancelled; CDBException with the driver's words on any other
    // failure. With bWorker the connection gets a worker thread of its own.
    static std::shared_ptr<CConnection> Make(std::string connect, bool bReadOnly,
                                             unsigned long nLoginTimeout,
                                             IConnectionPrompt* pPrompt, bool bWorker);

    // A second connection to the same data source, as this one was made: its
    // completed connect string (so no login is asked again), read-only where
    // this one is, with a worker of its own. Throws as Make does.
    std::shared_ptr<CConnection> MakeAnother(unsigned long nLoginTimeout) const;

    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;
    // Disconnects: on the worker after the work queued there, never waiting
    // for it (at once when there is no worker or this is the worker).
    ~CConnection();

    SQLHDBC GetHandle() const { return m_hdbc; }
    // "ODBC;" and the driver manager's completed connect string.
    const std::string& GetConnect() const { return m_strConnect; }
    const CDataSourceInfo& GetInfo() const { return m_info; }
    // nullptr: work runs on the caller's thread.
    CDriverWorker* GetWorker() const { return m_pWorker.get(); }

private:
    CConnection() = default;

    std::shared_ptr<CEnvHandle> m_pEnv;
    SQLHDBC m_hdbc = SQL_NULL_HDBC;
    std::string m_strConnect;
    CDataSourceInfo m_info;
    std::unique_ptr<CDriverWorker> m_pWorker;
};

}  // namespace kestrel
