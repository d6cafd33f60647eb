#pragma once
// Text helpers shared by every layer. Texts are byte strings in the locale's
// multibyte encoding; case-insensitive comparison decodes them by the locale.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// Case-insensitive, multibyte-aware comparison: <0, 0 or >0. Bytes that do not
// decode in the current locale are compared as bytes (ASCII letters folded).
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return CompareNoCase(a, b) == 0;
}

// True when `text` begins with `prefix`, compared as CompareNoCase does.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The number of characters (not bytes) of a text; a byte that does not decode counts as one.
std::size_t CharCount(std::string_view text);

// The first n characters (not bytes) of a text; all of it when shorter.
std::string_view LeftChars(std::string_view text, std::size_t n);
// At most nMax bytes of a UTF-8 text, never ending inside a character.
std::string_view LeftBytes(std::string_view text, std::size_t nMax);

// Removes trailing white space (blank, tab, CR, LF, VT, FF).
void TrimRight(std::string& text);

// Replaces each "%s" of the pattern by the next argument, in order; "%%" is a
// percent sign. The arguments are never read as patterns themselves.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

// Bytes as two upper-case hexadecimal digits each, and back (nothing for a
// text that is not such digits).
std::string ToHex(std::string_view bytes);
// The same into a text kept for the next value (no allocation per cell).
void ToHex(std::string_view bytes, std::string& hex);
std::optional<std::string> FromHex(std::string_view hex);

// The value of the leading integer of a text: blanks skipped, optional sign,
// decimal digits; 0 when there are none.
long LeadingInteger(std::string_view text);

}  // namespace kestrel
