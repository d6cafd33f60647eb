#pragma once
// Options Kestrel gives the drivers it knows, each only when neither the
// connect string nor the data source sets it:
// - SQLite's driver steps through a result (StepAPI=1) instead of reading it
//   all into memory when the statement executes;
// - psqlODBC's own read-by-cursor stays off (UseDeclareFetch=0): it crashes
//   (a null connection in CC_from_PGresult) when the server goes away while
//   a block of rows arrives. Kestrel reads PostgreSQL results through a
//   cursor of its own instead (CRecordset), a block at a time;
// - MariaDB's driver ignores the login timeout: its own connect timeout
//   (CONN_TIMEOUT) takes the same value.

#include <string>

namespace kestrel {

enum class DriverFamily { Other, SQLite, PostgreSQL, MariaDB };

// The family of the driver a connect string reaches (through DRIVER, or the
// Driver of its DSN as odbc.ini and odbcinst.ini name it).
DriverFamily DriverFamilyOf(const std::string& connect);

// The connect string with the family's options added.
std::string WithDriverOptions(const std::string& connect, unsigned long nLoginTimeout);

// True when results of this connection are read through Kestrel's own
// cursor: a PostgreSQL connection whose data source does not turn the
// driver's own read-by-cursor on.
bool ReadsThroughOwnCursor(const std::string& connect);

// True when the driver reads the whole result of a statement into memory when
// it executes: MariaDB's Connector/ODBC (which has no mode that streams), and
// SQLite's driver where the connect string or the data source turns StepAPI off.
bool DriverHoldsWholeResults(const std::string& connect);

}  // namespace kestrel
