#pragma once
// Options Kestrel gives the drivers it knows, each only when neither the
// connect string nor the data source sets it:
// - SQLite's driver steps through a result (StepAPI=1) instead of reading it
//   all into memory when the statement executes, and opens only a database
//   file that is there (NoCreat=1): a data source whose file is gone says so
//   instead of showing a new, empty database. Making a new file is asked for
//   where the user makes a new database (WithFileCreation);
// - psqlODBC's own read-by-cursor stays off (UseDeclareFetch=0): it crashes
//   (a null connection in CC_from_PGresult) when the server goes away while
//   a block of rows arrives. Kestrel reads PostgreSQL results through a
//   cursor of its own instead (CRecordset), a block at a time;
// - MariaDB's driver ignores the login timeout: its own connect timeout
//   (CONN_TIMEOUT) takes the same value.

#include <optional>
#include <string>

namespace kestrel {

enum class DriverFamily { Other, SQLite, PostgreSQL, MariaDB };

// The family of the driver a connect string reaches (through DRIVER, or the
// Driver of its DSN as odbc.ini and odbcinst.ini name it).
DriverFamily DriverFamilyOf(const std::string& connect);

// The connect string with the family's options added.
std::string WithDriverOptions(const std::string& connect, unsigned long nLoginTimeout);

// The connect string with SQLite's driver told to make the database file
// when it is not there (NoCreat=0), unless the connect string or its data
// source says otherwise; other drivers' strings as they are.
std::string WithFileCreation(const std::string& connect);

// Why a connection through SQLite's driver failed, said for the user, when
// the reason is that the database file is not there and the driver was not
// to make one; nothing when that is not the reason (another driver, a file
// that is there, a name that is no file, such as ":memory:" or a URI).
std::optional<std::string> MissingDatabaseText(const std::string& connect);

// True when results of this connection are read through Kestrel's own
// cursor: a PostgreSQL connection whose data source does not turn the
// driver's own read-by-cursor on.
bool ReadsThroughOwnCursor(const std::string& connect);

// True when the driver reads the whole result of a statement into memory when
// it executes: MariaDB's Connector/ODBC (which has no mode that streams), and
// SQLite's driver where the connect string or the data source turns StepAPI off.
bool DriverHoldsWholeResults(const std::string& connect);

}  // namespace kestrel
