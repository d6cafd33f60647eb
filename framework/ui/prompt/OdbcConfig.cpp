/*
 * Lists ODBC data sources and drivers through a short-lived environment handle, checks what a user
 * typed for a new data source, and writes that source through the installer API.
 * WriteUserDataSource itself checks only for line breaks, so the name should have passed
 * CheckNewDataSourceName and the keywords ParseKeywordLines first. Nothing is cached: a listing
 * asks the driver manager again. Refusals come back as text for the user, while a listing without
 * an environment comes back empty.
 */
#include "framework/ui/prompt/OdbcConfig.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <array>

#include "framework/odbc/ConnectString.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// The characters the driver manager refuses in a data-source name.
constexpr std::string_view kBadNameChars = "[]{}(),;?*=!@\\";

// The version has to be set before the handle lists anything, since the driver manager refuses to
// enumerate on an environment without one. A failed allocation returns an empty handle, which the
// callers test.
CEnvHandle NewEnvironment() {
    CEnvHandle env;
    if (SQL_SUCCEEDED(env.Allocate(SQL_NULL_HANDLE))) {
        // The attribute is an integer, so the value itself travels in the pointer argument.
        SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    }
    return env;
}

// The first direction picks the user or the system list and SQL_FETCH_NEXT stays in it, so bSystem
// holds for each entry appended. The loop ends at SQL_NO_DATA and equally on an error, keeping
// what was read. A description too long for its buffer is success with info, so the source is
// still listed.
void AppendSources(SQLHENV env, SQLUSMALLINT first, bool bSystem,
                   std::vector<DataSourceEntry>& out) {
    std::array<SQLCHAR, SQL_MAX_DSN_LENGTH + 1> name{};
    std::array<SQLCHAR, 1024> description{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = first;
    while (SQL_SUCCEEDED(SQLDataSources(
        env, direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
        description.data(), static_cast<SQLSMALLINT>(description.size()), &descriptionLength))) {
        out.push_back({reinterpret_cast<const char*>(name.data()),
                       reinterpret_cast<const char*>(description.data()), bSystem});
        direction = SQL_FETCH_NEXT;
    }
}

// Carriage returns go too, so CRLF text parses like LF text. For " a b " b is 1 and e is 3, and
// the 3 characters taken keep the inner space.
std::string Trim(std::string_view text) {
    const auto b = text.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        return {};
    }
    const auto e = text.find_last_not_of(" \t\r");
    return std::string(text.substr(b, e - b + 1));
}

// Plain ASCII ranges make the answer independent of the locale and refuse the bytes of UTF-8
// letters.
bool IsKeywordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// Installer error records are numbered from 1 to 8; they are joined one per line, up to the first
// that cannot be read. Call this right after the failed installer call, as a later one may replace
// the records.
std::string InstallerError() {
    std::string text;
    for (WORD i = 1; i <= 8; ++i) {
        DWORD code = 0;
        std::array<char, 512> message{};
        WORD length = 0;
        if (SQLInstallerError(i, &code, message.data(), static_cast<WORD>(message.size()),
                              &length) != SQL_SUCCESS) {
            break;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += message.data();
    }
    return text.empty() ? std::string("The driver manager gave no reason.") : text;
}

// Puts the driver manager's configuration mode back on every way out.
class CConfigModeScope {
public:
    explicit CConfigModeScope(UWORD mode) {
        SQLGetConfigMode(&m_nOld);
        SQLSetConfigMode(mode);
    }
    // A copy would put the mode back a second time, perhaps in the middle of another scope.
    CConfigModeScope(const CConfigModeScope&) = delete;
    CConfigModeScope& operator=(const CConfigModeScope&) = delete;
    ~CConfigModeScope() { SQLSetConfigMode(m_nOld); }

private:
    UWORD m_nOld = ODBC_BOTH_DSN;
};

}  // namespace

std::vector<DataSourceEntry> ListDataSources() {
    std::vector<DataSourceEntry> sources;
    CEnvHandle env = NewEnvironment();
    if (env) {
        AppendSources(env.Get(), SQL_FETCH_FIRST_USER, false, sources);
        AppendSources(env.Get(), SQL_FETCH_FIRST_SYSTEM, true, sources);
    }
    return sources;
}

// Only the name is kept. Without an environment the list is empty, which a caller cannot tell from
// having no drivers installed.
std::vector<std::string> ListDrivers() {
    std::vector<std::string> drivers;
    CEnvHandle env = NewEnvironment();
    if (!env) {
        return drivers;
    }
    std::array<SQLCHAR, 512> name{};
    std::array<SQLCHAR, 4096> attributes{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(
        env.Get(), direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
        attributes.data(), static_cast<SQLSMALLINT>(attributes.size()), &attributesLength))) {
        drivers.emplace_back(reinterpret_cast<const char*>(name.data()));
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

bool HasKeyword(const Keywords& keywords, std::string_view key) {
    for (const auto& [name, value] : keywords) {
        if (EqualsNoCase(name, key)) {
            return true;
        }
    }
    return false;
}

// A missing FileUsage entry reads as the default "0" and leaves the decision to the name. A window
// of six characters then slides over it: "MySQLite" has 8, so i may run from 0 to 2 and matches at
// 2. A name shorter than six never enters the loop.
bool IsFileBasedDriver(const std::string& driver) {
    std::array<char, 32> usage{};
    SQLGetPrivateProfileString(driver.c_str(), "FileUsage", "0", usage.data(),
                               static_cast<int>(usage.size()), "ODBCINST.INI");
    if (LeadingInteger(usage.data()) > 0) {
        return true;
    }
    for (std::size_t i = 0; i + 6 <= driver.size(); ++i) {
        if (EqualsNoCase(std::string_view(driver).substr(i, 6), "SQLite")) {
            return true;
        }
    }
    return false;
}

// The first refused line ends the parse, and `error` is left alone on success. An empty value is
// accepted.
std::optional<Keywords> ParseKeywordLines(std::string_view text, std::string& error) {
    Keywords keywords;
    int lineNumber = 0;
    std::size_t pos = 0;
    // For "A=1\nB=2", 7 characters, pos goes 0, 4, 8 and the loop ends. Empty text gets one pass
    // and yields an empty but valid list.
    while (pos <= text.size()) {
        // Blank lines are counted as well, so the number in a message matches the line the user
        // sees.
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) {
            continue;
        }
        // Only the first "=" splits the line, so "Options=a=b" has the value "a=b".
        const std::size_t eq = line.find('=');
        const std::string where = "Line " + std::to_string(lineNumber);
        if (eq == std::string::npos) {
            error = where + " is not of the form keyword=value.";
            return std::nullopt;
        }
        std::string key = Trim(std::string_view(line).substr(0, eq));
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (key.empty()) {
            error = where + " has no keyword before \"=\".";
            return std::nullopt;
        }
        for (const char c : key) {
            if (!IsKeywordChar(c)) {
                error = where + ": a keyword is made of letters, digits and underscores only.";
                return std::nullopt;
            }
        }
        if (EqualsNoCase(key, "PWD") || EqualsNoCase(key, "PASSWORD")) {
            error =
                "Passwords are not typed here: Kestrel asks for the password in a masked "
                "field when it connects, and never stores it.";
            return std::nullopt;
        }
        if (EqualsNoCase(key, "DRIVER")) {
            error = "Choose the driver from the list instead of typing a Driver keyword.";
            return std::nullopt;
        }
        for (const char* chooser : {"DSN", "FILEDSN", "SAVEFILE"}) {
            if (EqualsNoCase(key, chooser)) {
                error = "The keyword " + key + " cannot be used here.";
                return std::nullopt;
            }
        }
        // Case is ignored here too: "Database" followed by "DATABASE" is a repeat.
        if (HasKeyword(keywords, key)) {
            error = "The keyword " + key + " is given twice.";
            return std::nullopt;
        }
        keywords.emplace_back(std::move(key), std::move(value));
    }
    return keywords;
}

// The empty test must stay first, because front() and back() need a character. The driver manager
// is asked only once the cheap tests have passed.
std::string CheckNewDataSourceName(const std::string& name) {
    if (name.empty()) {
        return "Type a name for the new data source.";
    }
    if (name.find_first_of(kBadNameChars) != std::string::npos) {
        return "A data source name cannot contain any of these characters: [ ] { } ( ) , ; ? * = "
               "! @ \\";
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return "A data source name cannot begin or end with a space.";
    }
    if (HasLineBreak(name)) {
        return "A data source name cannot contain a line break.";
    }
    // The limit of 32 counts bytes: 17 letters of two bytes each make 34 and are refused.
    if (name.size() > SQL_MAX_DSN_LENGTH) {
        return "The name is too long: a data source name has at most " +
               std::to_string(SQL_MAX_DSN_LENGTH) +
               " bytes (letters outside ASCII take two or more).";
    }
    // System sources count as well, since a user source takes precedence over a system one of the
    // same name.
    for (const DataSourceEntry& source : ListDataSources()) {
        if (EqualsNoCase(source.name, name)) {
            return "A " + std::string(source.bSystem ? "system" : "user") +
                   " data source named \"" + source.name + "\" already exists.";
        }
    }
    if (!SQLValidDSN(name.c_str())) {
        return "\"" + name + "\" is not a valid data source name.";
    }
    return {};
}

bool WriteUserDataSource(const std::string& name, const std::string& driver,
                         const Keywords& keywords, std::string& error) {
    // The ini file is line based: a line break would start a section or key of its own.
    for (const auto& [key, value] : keywords) {
        if (HasLineBreak(key) || HasLineBreak(value)) {
            error = "A value cannot contain a line break.";
            return false;
        }
    }
    if (HasLineBreak(name) || HasLineBreak(driver)) {
        error = "A name cannot contain a line break.";
        return false;
    }
    // Confines the writes below to the user's sources; the scope lasts until return, so it covers
    // the removal after a failure too.
    CConfigModeScope mode(ODBC_USER_DSN);
    if (!SQLWriteDSNToIni(name.c_str(), driver.c_str())) {
        error = "The data source could not be written: " + InstallerError();
        return false;
    }
    for (const auto& [key, value] : keywords) {
        if (!SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), "odbc.ini")) {
            // The reason is fetched before the removal, which is an installer call itself and may
            // replace the error records.
            error = "The data source could not be written: " + InstallerError();
            SQLRemoveDSNFromIni(name.c_str());
            return false;
        }
    }
    return true;
}

// For example, "SQLite3" comes back unchanged from ConnectValueText and becomes "{SQLite3}"; a
// text that call has already changed is returned as it is.
std::string DriverValueText(std::string_view driver) {
    // ConnectValueText braces a name only where it must; a driver is always
    // braced. A name it left alone holds no "}" that would need doubling.
    std::string text = ConnectValueText(driver);
    return text == driver ? "{" + text + "}" : text;
}

}  // namespace kestrel
