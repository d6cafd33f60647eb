/*
 * Compares, counts, cuts and converts byte strings. Comparison and character counting decode
 * through the C library and so depend on the process's LC_CTYPE, while LeftBytes looks at UTF-8
 * bit patterns and the formatting, number and hex helpers work on single bytes. Each call starts
 * with a fresh conversion state, so nothing carries over between calls. The functions returning a
 * string_view point into the caller's text, which must outlive the result.
 */
#include "framework/odbc/TextUtil.h"

#include <cwchar>
#include <cwctype>
#include <limits>

namespace kestrel {

namespace {

// Decodes the next character of text at pos; on a byte the locale cannot
// decode, yields that byte (ASCII-folded) and advances by one.
wint_t NextFolded(std::string_view text, std::size_t& pos, std::mbstate_t& state) {
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &state);
    // The results -1 (invalid) and -2 (cut short) are huge as size_t and must not be added to pos.
    // 0 means a NUL character, which still has to advance by one byte or the callers' loops would
    // never end.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
        // After a failed decode the state is unspecified or half filled, so the next character
        // needs a new one.
        state = std::mbstate_t{};
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        pos += 1;
        if (byte >= 'A' && byte <= 'Z') {
            return byte - 'A' + 'a';
        }
        return byte;
    }
    pos += n;
    return std::towlower(static_cast<wint_t>(wc));
}

}  // namespace

// Orders by the folded character codes, not by the locale's collation. When one text runs out
// first it sorts lower: "ab" against "ABC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    std::mbstate_t sa{};
    std::mbstate_t sb{};
    while (i < a.size() && j < b.size()) {
        const wint_t ca = NextFolded(a, i, sa);
        const wint_t cb = NextFolded(b, j, sb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    std::mbstate_t state{};
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        const std::size_t n = std::mbrlen(text.data() + pos, text.size() - pos, &state);
        // As in NextFolded, a byte that does not decode and a NUL both count as one character and
        // move on by one byte.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            state = std::mbstate_t{};
            pos += 1;
        } else {
            pos += n;
        }
    }
    return count;
}

std::string_view LeftBytes(std::string_view text, std::size_t nMax) {
    if (text.size() <= nMax) {
        return text;
    }
    std::size_t end = nMax;
    // A byte 10xxxxxx continues a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string_view LeftChars(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    std::mbstate_t state{};
    for (std::size_t count = 0; count < n && pos < text.size(); ++count) {
        const std::size_t len = std::mbrlen(text.data() + pos, text.size() - pos, &state);
        if (len == static_cast<std::size_t>(-1) || len == static_cast<std::size_t>(-2) ||
            len == 0) {
            state = std::mbstate_t{};
            pos += 1;
        } else {
            pos += len;
        }
    }
    return text.substr(0, pos);
}

// Positions advance separately because a character and its other case may differ in byte length.
// An empty prefix matches any text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    std::size_t i = 0;
    std::size_t j = 0;
    std::mbstate_t st{};
    std::mbstate_t sp{};
    while (j < prefix.size()) {
        if (i >= text.size()) {
            return false;
        }
        if (NextFolded(text, i, st) != NextFolded(prefix, j, sp)) {
            return false;
        }
    }
    return true;
}

void TrimRight(std::string& text) {
    const auto end = text.find_last_not_of(" \t\r\n\v\f");
    // A text of nothing but white space has no last character to keep and becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string result;
    result.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                // A "%s" without an argument left is replaced by nothing, and surplus arguments
                // are ignored. Other uses of '%', including one at the very end, are copied as
                // they stand: "%s: 5%%" with "a" gives "a: 5%".
                if (next != args.end()) {
                    result.append(*next++);
                }
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                result.push_back('%');
                ++i;
                continue;
            }
        }
        result.push_back(pattern[i]);
    }
    return result;
}

long LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, as signed overflow is undefined. With a 32-bit long and value
        // 214748364, a digit 7 still fits the maximum 2147483647, but 8 does not.
        if (value > (std::numeric_limits<long>::max() - digit) / 10) {
            value = std::numeric_limits<long>::max();  // saturate like strtol
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void ToHex(std::string_view bytes, std::string& hex) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Resizing sets the exact length and can reuse the capacity already there. bytes must not view
    // into hex, which is overwritten here.
    hex.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte above 127 would otherwise give a negative index.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = kDigits[byte >> 4];
        hex[2 * i + 1] = kDigits[byte & 0x0F];
    }
}

std::string ToHex(std::string_view bytes) {
    std::string hex;
    ToHex(bytes, hex);
    return hex;
}

// Accepts both letter cases but no blanks or prefix. An empty text yields an empty string, not
// nullopt. "4a" gives 4 * 16 + 10 = 74.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(hex[2 * i]);
        const int low = digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace kestrel
