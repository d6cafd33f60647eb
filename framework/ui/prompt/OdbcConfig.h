#pragma once
// What the driver manager knows of data sources and drivers, and adding a user
// data source through the odbcinst API. Qt-free.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

struct DataSourceEntry {
    std::string name;
    std::string driver;  // what SQLDataSources gives as the description
    bool bSystem = false;
};

using Keywords = std::vector<std::pair<std::string, std::string>>;

// The user data sources, then the system ones, each in the driver manager's order.
std::vector<DataSourceEntry> ListDataSources();

// The installed drivers (SQLDrivers), in the driver manager's order.
std::vector<std::string> ListDrivers();

// Whether the keyword (case ignored) is among the keywords.
bool HasKeyword(const Keywords& keywords, std::string_view key);

// A driver that opens a file rather than a server: odbcinst's FileUsage is set,
// or it is one of the SQLite drivers (which do not set it).
bool IsFileBasedDriver(const std::string& driver);

// The keyword under which the database file goes to a file-based driver.
inline constexpr const char* kDatabaseFileKey = "Database";

// Parses "keyword=value" lines (blank lines skipped, both sides trimmed).
// Refuses lines without "=", keywords that are not letters, digits and
// underscores, a keyword given twice, the keywords that choose the data source
// (DSN, DRIVER, FILEDSN, SAVEFILE) and passwords (PWD, PASSWORD). On refusal
// returns nothing and sets `error`; values are never quoted in the error.
std::optional<Keywords> ParseKeywordLines(std::string_view text, std::string& error);

// Checks a name for a new user data source; the empty text when it is fine,
// else what is wrong with it.
std::string CheckNewDataSourceName(const std::string& name);

// Writes a user data source: its driver and keywords. Nothing is left behind
// when a write fails. The driver manager's configuration mode is restored.
bool WriteUserDataSource(const std::string& name, const std::string& driver,
                         const Keywords& keywords, std::string& error);

// The braced form of a driver name, as drivers are written in connect strings.
std::string DriverValueText(std::string_view driver);

}  // namespace kestrel
