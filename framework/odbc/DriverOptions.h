#pragma once
// Options Kestrel gives the drivers it knows, each only when neither the
// connect string nor the data source sets it:
// - SQLite's driver steps through a result (StepAPI=1) instead of reading it
//   all into memory when the statement executes;
// - psqlODBC reads a result through a cursor in batches (UseDeclareFetch=1,
//   Fetch=...), not all of it at once;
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

}  // namespace kestrel
