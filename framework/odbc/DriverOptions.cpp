/*
 * Finds out which ODBC driver a connect string reaches, then adds options to the string or answers
 * questions about the connection on that basis. Each public function starts from DriverFamilyOf.
 * Options are looked up in the connect string first and then in the data source's section of
 * odbc.ini. No state is kept between calls, but order matters: WithFileCreation has to run before
 * WithDriverOptions, which otherwise adds NoCreat=1 and leaves it nothing to change.
 */
#include "framework/odbc/DriverOptions.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/odbc/ConnectString.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

std::string ProfileValue(const std::string& section, const char* key, const char* file) {
    // A connect string without a DSN arrives here as an empty section name and simply yields no
    // value.
    if (section.empty()) {
        return {};
    }
    char value[1024] = {};
    // An absent key and an empty one both give an empty string, so callers cannot tell them apart.
    if (SQLGetPrivateProfileString(section.c_str(), key, "", value, sizeof value, file) <= 0) {
        return {};
    }
    return value;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// True when the connect string or its data source sets the key.
bool IsSet(const std::string& connect, const char* key) {
    // Presence is enough here, even with an empty value, while in the data source an empty value
    // counts as not set.
    if (ConnectValue(connect, key)) {
        return true;
    }
    const std::string dsn = ConnectValue(connect, "DSN").value_or("");
    return !ProfileValue(dsn, key, "ODBC.INI").empty();
}

// The key's value as the driver reads it: from the connect string, else from
// its data source.
std::string SetValue(const std::string& connect, const char* key) {
    if (std::optional<std::string> value = ConnectValue(connect, key)) {
        return *value;
    }
    return ProfileValue(ConnectValue(connect, "DSN").value_or(""), key, "ODBC.INI");
}

// A flag as SQLite's driver reads it: true when it begins with one of these.
bool IsSqliteTrue(const std::string& value) {
    // Only the first character decides: "yes" and "10" are true, "no", "on" and "01" are false.
    return !value.empty() && std::strchr("Yy123456789Tt", value.front()) != nullptr;
}

}  // namespace

DriverFamily DriverFamilyOf(const std::string& connect) {
    std::string driver = ConnectValue(connect, "DRIVER").value_or("");
    if (driver.empty()) {
        driver = ProfileValue(ConnectValue(connect, "DSN").value_or(""), "Driver", "ODBC.INI");
    }
    // A driver's name leads to its library through odbcinst.ini.
    const std::string library = ProfileValue(driver, "Driver", "ODBCINST.INI");
    // Both texts are searched because DRIVER may hold a library path, which has no section of its
    // own in odbcinst.ini.
    const std::string text = Lower(driver + " " + library);
    if (text.find("sqlite3odbc") != std::string::npos) {
        return DriverFamily::SQLite;
    }
    if (text.find("psqlodbc") != std::string::npos) {
        return DriverFamily::PostgreSQL;
    }
    if (text.find("maodbc") != std::string::npos) {
        return DriverFamily::MariaDB;
    }
    return DriverFamily::Other;
}

std::string WithDriverOptions(const std::string& connect, unsigned long nLoginTimeout) {
    std::vector<std::pair<const char*, std::string>> options;
    switch (DriverFamilyOf(connect)) {
        case DriverFamily::SQLite:
            options = {{"StepAPI", "1"}, {"NoCreat", "1"}};
            break;
        case DriverFamily::PostgreSQL:
            options = {{"UseDeclareFetch", "0"}};
            break;
        case DriverFamily::MariaDB:
            options = {{"CONN_TIMEOUT", std::to_string(nLoginTimeout)}};
            break;
        case DriverFamily::Other:
            break;
    }
    std::string result = connect;
    for (const auto& [key, value] : options) {
        // A SQLite string that already holds StepAPI=0 keeps it and gains only NoCreat=1.
        if (!IsSet(connect, key)) {
            result = WithConnectValue(result, key, value);
        }
    }
    return result;
}

std::string WithFileCreation(const std::string& connect) {
    if (DriverFamilyOf(connect) != DriverFamily::SQLite || IsSet(connect, "NoCreat")) {
        return connect;
    }
    // The explicit 0 makes IsSet true, so a later WithDriverOptions does not add NoCreat=1.
    return WithConnectValue(connect, "NoCreat", "0");
}

std::optional<std::string> MissingDatabaseText(const std::string& connect) {
    if (DriverFamilyOf(connect) != DriverFamily::SQLite ||
        !IsSqliteTrue(SetValue(connect, "NoCreat"))) {
        return std::nullopt;
    }
    const std::string file = SetValue(connect, "Database");
    if (file.empty()) {
        return "The data source names no database file.";
    }
    // These names are not paths, so looking them up on disk would wrongly report a missing file.
    if (file == ":memory:" || StartsWithNoCase(file, "file:")) {
        return std::nullopt;
    }
    // Only a file that is surely not there: one that cannot be looked at
    // (a folder without access) keeps the driver's words.
    std::error_code error;
    // With an error_code, status does not throw, and a failure other than "not found" gives a
    // different type.
    if (std::filesystem::status(file, error).type() != std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    return FormatText(
        "The database file %s does not exist.\n\nA data source opens its file and does not "
        "make a new, empty one in its place. To make a new database, choose \"...\" and "
        "connect through the SQLite driver on the Driver page.",
        {file});
}

bool ReadsThroughOwnCursor(const std::string& connect) {
    if (DriverFamilyOf(connect) != DriverFamily::PostgreSQL) {
        return false;
    }
    // Only exactly "1" counts as on; an unset option reads as empty and gives true.
    return SetValue(connect, "UseDeclareFetch") != "1";
}

bool DriverHoldsWholeResults(const std::string& connect) {
    switch (DriverFamilyOf(connect)) {
        case DriverFamily::MariaDB:
            return true;
        case DriverFamily::SQLite:
            // An unset StepAPI gives false, which matches the StepAPI=1 that WithDriverOptions
            // adds.
            return SetValue(connect, "StepAPI") == "0";
        case DriverFamily::PostgreSQL:
        case DriverFamily::Other:
            break;
    }
    return false;
}

}  // namespace kestrel
