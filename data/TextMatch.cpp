#include "data/TextMatch.h"

#include <cwchar>
#include <cwctype>

namespace kestrel {

namespace {

// The locale's lowering of the ASCII characters, looked up once (towlower of
// 'I' is not 'i' everywhere), and the decoding of the rest.
class CFolder {
public:
    CFolder() {
        for (unsigned c = 0; c < 128; ++c) {
            m_ascii[c] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        }
    }

    void Fold(std::string_view text, std::wstring& folded) const {
        folded.clear();
        std::mbstate_t state{};
        for (std::size_t pos = 0; pos < text.size();) {
            const auto byte = static_cast<unsigned char>(text[pos]);
            if (byte < 0x80) {
                folded.push_back(m_ascii[byte]);
                ++pos;
                continue;
            }
            wchar_t wc = 0;
            const std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &state);
            if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
                // A byte that does not decode is a character of its own, as
                // CompareNoCase takes it.
                state = std::mbstate_t{};
                folded.push_back(static_cast<wchar_t>(byte));
                ++pos;
                continue;
            }
            folded.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc))));
            pos += n;
        }
    }

    wchar_t Ascii(unsigned char c) const { return m_ascii[c]; }

private:
    wchar_t m_ascii[128];
};

const CFolder& Folder() {
    // Made for the locale the program runs in (set once, at start).
    thread_local const CFolder folder;
    return folder;
}

std::wstring& Scratch() {
    thread_local std::wstring scratch;
    return scratch;
}

}  // namespace

void FoldCase(std::string_view text, std::wstring& folded) {
    Folder().Fold(text, folded);
}

CLikePattern::CLikePattern(std::string_view pattern, char cEscape) {
    std::wstring folded;
    // The escape character and the wildcards are ASCII: the pattern is
    // folded first, and its parts read from the folded characters.
    Folder().Fold(pattern, folded);
    const auto escape = static_cast<wchar_t>(static_cast<unsigned char>(cEscape));
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const wchar_t c = folded[i];
        if (c == escape && i + 1 < folded.size()) {
            m_parts.push_back({CPart::Char, folded[++i]});
        } else if (c == L'%') {
            if (m_parts.empty() || m_parts.back().kind != CPart::AnyRun) {
                m_parts.push_back({CPart::AnyRun, 0});
            }
        } else if (c == L'_') {
            m_parts.push_back({CPart::AnyOne, 0});
        } else {
            m_parts.push_back({CPart::Char, c});
        }
    }
    // "%text%": a search for the text, much faster than matching.
    if (m_parts.size() >= 2 && m_parts.front().kind == CPart::AnyRun &&
        m_parts.back().kind == CPart::AnyRun) {
        m_bContains = true;
        for (std::size_t i = 1; i + 1 < m_parts.size() && m_bContains; ++i) {
            m_bContains = m_parts[i].kind == CPart::Char;
            m_contained.push_back(m_parts[i].c);
        }
    }
}

bool CLikePattern::Matches(std::string_view text) const {
    std::wstring& folded = Scratch();
    Folder().Fold(text, folded);
    if (m_bContains) {
        return folded.find(m_contained) != std::wstring::npos;
    }
    // Wildcard matching: on a mismatch, the last run taken grows by one
    // character and matching goes on from there.
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t run = std::wstring::npos;
    std::size_t runFrom = 0;
    while (t < folded.size()) {
        if (p < m_parts.size() && (m_parts[p].kind == CPart::AnyOne ||
                                   (m_parts[p].kind == CPart::Char && m_parts[p].c == folded[t]))) {
            ++t;
            ++p;
        } else if (p < m_parts.size() && m_parts[p].kind == CPart::AnyRun) {
            run = p++;
            runFrom = t;
        } else if (run != std::wstring::npos) {
            p = run + 1;
            t = ++runFrom;
        } else {
            return false;
        }
    }
    while (p < m_parts.size() && m_parts[p].kind == CPart::AnyRun) {
        ++p;
    }
    return p == m_parts.size();
}

CTextFinder::CTextFinder(std::string_view needle, bool bMatchCase)
    : m_needle(needle), m_bMatchCase(bMatchCase) {
    if (bMatchCase) {
        return;
    }
    const CFolder& folder = Folder();
    folder.Fold(needle, m_folded);
    m_bAsciiFast = true;
    for (unsigned c = 0; c < 128; ++c) {
        const wchar_t lowered = folder.Ascii(static_cast<unsigned char>(c));
        m_bAsciiFast = m_bAsciiFast && lowered < 128;
        m_asciiFold[c] = static_cast<unsigned char>(lowered < 128 ? lowered : c);
    }
    for (const char c : needle) {
        m_bAsciiFast = m_bAsciiFast && static_cast<unsigned char>(c) < 0x80;
    }
    if (m_bAsciiFast) {
        for (const char c : needle) {
            m_asciiNeedle.push_back(static_cast<char>(m_asciiFold[static_cast<unsigned char>(c)]));
        }
    }
}

bool CTextFinder::Matches(std::string_view text) const {
    if (m_needle.empty() || text.size() < (m_bMatchCase || m_bAsciiFast ? m_needle.size() : 1)) {
        return false;
    }
    if (m_bMatchCase) {
        return text.find(m_needle) != std::string_view::npos;
    }
    if (!m_bAsciiFast) {
        return MatchesFolded(text);
    }
    // Folded bytes while the text is ASCII; the locale's way once it is not
    // (a character such as the Kelvin sign lowers to an ASCII letter).
    const auto* pText = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const std::size_t m = m_asciiNeedle.size();
    const auto first = static_cast<unsigned char>(m_asciiNeedle[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = pText[i];
        if (c >= 0x80) {
            return MatchesFolded(text);
        }
        if (m_asciiFold[c] != first || i + m > n) {
            continue;
        }
        std::size_t k = 1;
        while (k < m && pText[i + k] < 0x80 &&
               m_asciiFold[pText[i + k]] == static_cast<unsigned char>(m_asciiNeedle[k])) {
            ++k;
        }
        if (k == m) {
            return true;
        }
    }
    return false;
}

bool CTextFinder::MatchesFolded(std::string_view text) const {
    std::wstring& folded = Scratch();
    Folder().Fold(text, folded);
    return folded.find(m_folded) != std::wstring::npos;
}

}  // namespace kestrel
