#pragma once
// Matching cell texts as the filter line and Find do, without Qt (a filter
// of many rows runs on a thread of its own). Case is ignored as
// CompareNoCase ignores it: each character lowered by the locale, a byte that
// does not decode taken as a character of its own.
//
// - CLikePattern: a LIKE pattern (% any run of characters, _ one character,
//   an escape character before either taking it literally), matched with
//   case ignored, as the filter line's text filters are on the rows of a
//   statement.
// - CTextFinder: whether a cell holds a text, with or without case (Find);
//   ASCII texts are searched byte by byte, without decoding.

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The text with every character lowered by the locale, as wide characters.
void FoldCase(std::string_view text, std::wstring& folded);

class CLikePattern {
public:
    CLikePattern() = default;
    // The pattern in LIKE's own terms, with cEscape before a literal %, _ or
    // itself.
    CLikePattern(std::string_view pattern, char cEscape);

    // True when the whole text matches, case ignored.
    bool Matches(std::string_view text) const;

private:
    struct CPart {
        enum Kind { Char, AnyOne, AnyRun } kind;
        wchar_t c;
    };
    std::vector<CPart> m_parts;
    // Set when the pattern is "%text%" (contains): searched for, not matched.
    bool m_bContains = false;
    std::wstring m_contained;
};

class CTextFinder {
public:
    CTextFinder(std::string_view needle, bool bMatchCase);

    // True when the text holds the needle (an empty needle: never).
    bool Matches(std::string_view text) const;

private:
    bool MatchesFolded(std::string_view text) const;

    std::string m_needle;
    bool m_bMatchCase;
    std::wstring m_folded;  // the needle folded, when case is ignored
    // The needle is ASCII and folds to ASCII: texts of ASCII bytes are
    // compared as folded bytes (m_asciiFold) without decoding.
    bool m_bAsciiFast = false;
    std::string m_asciiNeedle;
    unsigned char m_asciiFold[128] = {};
};

}  // namespace kestrel
