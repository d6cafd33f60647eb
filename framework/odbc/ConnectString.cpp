#include "framework/odbc/ConnectString.h"

#include <vector>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

struct Pair {
    // Offsets into the parsed text, so that a replacement can splice one pair and leave the rest
    // as it was.
    std::size_t begin;  // of the key
    std::size_t end;    // one past the value (before ';')
    std::string key;
    std::string value;
};

std::string Trim(std::string_view text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) {
        return {};
    }
    const auto e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

std::vector<Pair> Parse(std::string_view s) {
    std::vector<Pair> pairs;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t begin = i;
        const std::size_t eq = s.find('=', i);
        const std::size_t semi = s.find(';', i);
        // In "foo;DSN=a" the semicolon at 3 comes before the '=' at 7, so reading restarts at 4;
        // otherwise the key would become "foo;DSN".
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A piece without '=': skip it.
            if (semi == std::string_view::npos) {
                break;
            }
            i = semi + 1;
            continue;
        }
        Pair pair{begin, 0, Trim(s.substr(begin, eq - begin)), {}};
        std::size_t j = eq + 1;
        while (j < s.size() && s[j] == ' ') {
            ++j;
        }
        // Inside braces, semicolons and spaces belong to the value, and "}}" stands for one '}'. A
        // missing closing brace lets the value run to the end of the text.
        if (j < s.size() && s[j] == '{') {
            ++j;
            while (j < s.size()) {
                if (s[j] == '}') {
                    if (j + 1 < s.size() && s[j + 1] == '}') {
                        pair.value.push_back('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                pair.value.push_back(s[j++]);
            }
            // Text between the closing brace and the semicolon is left out of the value but lies
            // within the pair's range.
            const std::size_t next = s.find(';', j);
            pair.end = next == std::string_view::npos ? s.size() : next;
        } else {
            const std::size_t next = s.find(';', j);
            pair.end = next == std::string_view::npos ? s.size() : next;
            pair.value = Trim(s.substr(j, pair.end - j));
        }
        pairs.push_back(std::move(pair));
        i = pairs.back().end + 1;
    }
    return pairs;
}

}  // namespace

// The first matching key wins; a key present with no value gives an empty string, not nullopt.
std::optional<std::string> ConnectValue(std::string_view connect, std::string_view key) {
    for (const Pair& pair : Parse(connect)) {
        if (EqualsNoCase(pair.key, key)) {
            return pair.value;
        }
    }
    return std::nullopt;
}

std::string ConnectValueText(std::string_view value) {
    // Outer spaces need braces because Parse trims an unbraced value. For example, "a;b}" becomes
    // "{a;b}}}".
    const bool needsBraces = value.find_first_of(";{}=") != std::string_view::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needsBraces) {
        return std::string(value);
    }
    std::string text = "{";
    for (const char c : value) {
        text.push_back(c);
        if (c == '}') {
            text.push_back('}');
        }
    }
    text.push_back('}');
    return text;
}

std::string WithConnectValue(std::string_view connect, std::string_view key,
                             std::string_view value) {
    const std::string pairText = std::string(key) + "=" + ConnectValueText(value);
    for (const Pair& pair : Parse(connect)) {
        if (EqualsNoCase(pair.key, key)) {
            std::string result(connect.substr(0, pair.begin));
            result += pairText;
            result += connect.substr(pair.end);
            return result;
        }
    }
    std::string result(connect);
    if (!result.empty() && result.back() != ';') {
        result.push_back(';');
    }
    result += pairText;
    result.push_back(';');
    return result;
}

bool NamesDataSource(std::string_view connect) {
    for (const char* key : {"DSN", "DRIVER", "FILEDSN"}) {
        const auto value = ConnectValue(connect, key);
        // An empty value, as in "DSN=", does not count.
        if (value && !value->empty()) {
            return true;
        }
    }
    return false;
}

std::string ConnectTarget(std::string_view connect, const char* lpszNone) {
    std::string target = ConnectValue(connect, "DSN").value_or("");
    if (target.empty()) {
        target = ConnectValue(connect, "DRIVER").value_or(lpszNone);
    }
    return target;
}

std::string MaskPassword(std::string_view connect) {
    std::string result(connect);
    for (const char* key : {"PWD", "PASSWORD"}) {
        // Tested first because WithConnectValue would append a missing key.
        if (ConnectValue(result, key)) {
            result = WithConnectValue(result, key, "*****");
        }
    }
    return result;
}

}  // namespace kestrel
