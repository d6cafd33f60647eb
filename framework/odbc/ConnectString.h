#pragma once
// Reading and changing ODBC connect strings ("KEY=value;KEY={value};...").

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The value of a keyword (case-insensitive), braces removed; nothing when absent.
std::optional<std::string> ConnectValue(std::string_view connect, std::string_view key);

// The connect string with the keyword set to value (replaced where present,
// appended otherwise). Values that could end the pair are braced.
std::string WithConnectValue(std::string_view connect, std::string_view key,
                             std::string_view value);

// A value as it may stand in a connect string.
std::string ConnectValueText(std::string_view value);

// True when the string names a data source, driver or file data source.
bool NamesDataSource(std::string_view connect);

// What a connect string connects to, for the user: its data source, else its
// driver, else lpszNone.
std::string ConnectTarget(std::string_view connect, const char* lpszNone);

// The connect string with the password's value replaced by "*****": for
// anything that is shown or written.
std::string MaskPassword(std::string_view connect);

}  // namespace kestrel
