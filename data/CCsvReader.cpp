/*
 * Turns bytes from a file or from memory into UTF-8 text, cuts that text into records, and guesses
 * a format from a file's start. Next asks Parse for one whole record at m_nPos; when the decoded
 * text ends too early, Parse gives up with the position unchanged, ReadMore drops what was parsed
 * and has Decode append a block, and Parse starts that record again. Open or OpenBytes must set
 * the input before the first Next. An error text in m_strError stops both parsing and reading.
 * Detect runs short-lived readers of its own over the bytes it is given.
 */
#include "data/CCsvReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// A record longer than one block is parsed again from its start after each further block, and
// m_text grows until it holds the whole record.
constexpr std::size_t kBlockBytes = 1 << 20;

// The first byte carries the length and the top bits, the others six bits each: 0x20AC becomes E2
// 82 AC. Surrogates must be sorted out before the call, as Decode does; here they would be encoded
// like any other code.
void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252's characters at 0x80 to 0x9F (its five gaps kept as the C1 codes).
constexpr std::array<std::uint16_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the valid UTF-8 sequence at p (n bytes there), 0 when the
// bytes are not UTF-8, -1 when the sequence is cut at the end.
int Utf8Sequence(const unsigned char* p, std::size_t n) {
    // Needs n to be at least 1, which the callers' loop conditions ensure.
    const unsigned char c = p[0];
    int nLength = 0;
    // Bounds for the second byte only. They shut out forms longer than needed (E0 80), surrogates
    // (ED A0) and codes above 0x10FFFF (F4 90).
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int i = 1; i < nLength; ++i) {
        // A wrong byte before the cut wins over the cut: E2 41 gives 0, while E2 82 with nothing
        // after it gives -1.
        if (static_cast<std::size_t>(i) >= n) {
            return -1;
        }
        const unsigned char next = p[i];
        if (next < (i == 1 ? lo : 0x80) || next > (i == 1 ? hi : 0xBF)) {
            return 0;
        }
    }
    return nLength;
}

// True when the bytes are UTF-8 (a sequence cut at the end counts as UTF-8).
bool IsUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = Utf8Sequence(p + i, bytes.size() - i);
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            return true;
        }
        i += static_cast<std::size_t>(n);
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number as a CSV holds one ("12", "-3.5", "1e6"), or a date ("2026-01-05").
bool LooksLikeData(std::string_view text) {
    // After one optional sign a digit must come, then any mix of the characters below: "2026-01-05
    // 10:30" passes, "1st" does not.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() &&
           (IsDigit(text[i]) || text[i] == '.' || text[i] == '-' || text[i] == ':' ||
            text[i] == ' ' || text[i] == 'e' || text[i] == 'E' || text[i] == 'T')) {
        ++i;
    }
    // The test i > start comes before text[start], which for an empty text or a lone sign would
    // lie past the end.
    return i == text.size() && i > start && IsDigit(text[start]);
}

}  // namespace

// ------------------------------------------------------------------- reading

CCsvReader::~CCsvReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Expects a reader without input: position, line and decoding state are not reset here.
bool CCsvReader::Open(const std::string& strPath) {
    m_fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_strError = FormatText("%s cannot be read: %s.", {strPath, std::strerror(errno)});
        return false;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) == 0) {
        // A folder can be opened for reading on POSIX systems, so it is told apart here. Its
        // descriptor stays in m_fd until the destructor closes it.
        if (S_ISDIR(info.st_mode)) {
            m_strError = FormatText("%s is a folder, not a file.", {strPath});
            return false;
        }
        // Only GetSize uses this. The reading goes on until a read returns nothing, so a size left
        // at 0 cuts nothing off.
        m_nSize = static_cast<std::uint64_t>(info.st_size);
    }
    return true;
}

void CCsvReader::OpenBytes(std::string bytes) {
    m_bytes = std::move(bytes);
    // Taken from m_bytes, since the parameter has been moved from.
    m_nSize = m_bytes.size();
    m_bMemory = true;
}

// Keeps an earlier message. A non-empty m_strError is itself the failed state that Parse and
// ReadMore check.
void CCsvReader::Fail(std::uint64_t nLine, const std::string& what) {
    if (m_strError.empty()) {
        m_strError = FormatText("Line %s: %s", {std::to_string(nLine), what});
    }
}

// True means that Parse is worth another try, even when no text was added: the start may be too
// short for the mark check, or the empty last block has just set m_bEof.
bool CCsvReader::ReadMore() {
    if (m_bEof || HasFailed()) {
        return false;
    }
    // What was parsed goes before more is read.
    if (m_nPos > 0) {
        // Done once per block rather than per record, so the unparsed rest is not moved for every
        // record.
        m_text.erase(0, m_nPos);
        m_nPos = 0;
    }
    std::string block;
    if (m_bMemory) {
        const std::size_t n = std::min(kBlockBytes, m_bytes.size() - m_nMemoryPos);
        block.assign(m_bytes, m_nMemoryPos, n);
        m_nMemoryPos += n;
    } else if (m_fd >= 0) {
        block.resize(kBlockBytes);
        ssize_t n = 0;
        do {
            n = ::read(m_fd, block.data(), block.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            m_strError = FormatText("The file could not be read: %s.", {std::strerror(errno)});
            return false;
        }
        // A read may bring less than a block; the zero bytes behind it must not be decoded.
        block.resize(static_cast<std::size_t>(n));
    }
    m_nBytesRead += block.size();
    // Only an empty block marks the end, so unless bad text stops the reading sooner, Decode gets
    // one last call without new bytes, in which a character still incomplete is judged.
    const bool bLast = block.empty();
    std::string_view bytes = block;
    if (!m_bStarted && !(bytes.empty() && m_pending.empty())) {
        // A byte order mark is no text: gone whatever the encoding chosen says.
        m_pending += bytes;
        bytes = {};
        // Three bytes are the longest mark looked for. A shorter start waits in m_pending, so a
        // mark split between two reads is still recognised.
        if (m_pending.size() < 3 && !bLast) {
            return true;
        }
        m_bStarted = true;
        std::string start = std::move(m_pending);
        // Must be empty before Decode, which puts m_pending in front of the bytes it is given.
        m_pending.clear();
        const std::string_view head = start;
        std::size_t nSkip = 0;
        if (m_format.eEncoding == EEncoding::Utf8 && head.substr(0, 3) == "\xEF\xBB\xBF") {
            nSkip = 3;
        } else if ((m_format.eEncoding == EEncoding::Utf16LE && head.substr(0, 2) == "\xFF\xFE") ||
                   (m_format.eEncoding == EEncoding::Utf16BE && head.substr(0, 2) == "\xFE\xFF")) {
            nSkip = 2;
        }
        Decode(start.data() + nSkip, start.size() - nSkip, bLast);
    } else {
        Decode(bytes.data(), bytes.size(), bLast);
    }
    // Past bytes that are not of the encoding nothing more is read.
    if (bLast || m_bBadText) {
        // Records decoded before the bad bytes are still handed out; Parse reports the failure
        // once it runs out of that text.
        m_bEof = true;
    }
    return true;
}

void CCsvReader::Decode(const char* pBytes, std::size_t nBytes, bool bLast) {
    if (m_bBadText) {
        return;
    }
    std::string input;
    if (!m_pending.empty()) {
        // From here on p points into this joined copy, so input has to live until the function
        // returns.
        input = std::move(m_pending);
        m_pending.clear();
        input.append(pBytes, nBytes);
        pBytes = input.data();
        nBytes = input.size();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes);
    switch (m_format.eEncoding) {
        case EEncoding::Utf8: {
            std::size_t i = 0;
            std::size_t nValid = 0;
            while (i < nBytes) {
                if (p[i] < 0x80) {
                    ++i;
                    continue;
                }
                const int n = Utf8Sequence(p + i, nBytes - i);
                if (n > 0) {
                    i += static_cast<std::size_t>(n);
                    continue;
                }
                nValid = i;
                // Bytes E2 82 at the end of a block wait for the next one, where AC completes the
                // character. With no block to come they are bad text.
                if (n < 0 && !bLast) {
                    m_pending.assign(pBytes + i, nBytes - i);
                } else {
                    m_bBadText = true;
                }
                break;
            }
            if (i >= nBytes) {
                // The loop ran through without a break, so all of the bytes are valid and are
                // appended in one go.
                nValid = nBytes;
            }
            m_text.append(pBytes, nValid);
            break;
        }
        case EEncoding::Utf16LE:
        case EEncoding::Utf16BE: {
            const bool bLE = m_format.eEncoding == EEncoding::Utf16LE;
            std::size_t i = 0;
            // Reads two bytes, so callers check that k + 1 is below nBytes.
            const auto unit = [&](std::size_t k) {
                return bLE ? static_cast<std::uint32_t>(p[k] | (p[k + 1] << 8))
                           : static_cast<std::uint32_t>((p[k] << 8) | p[k + 1]);
            };
            while (i + 1 < nBytes) {
                std::uint32_t code = unit(i);
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (i + 3 >= nBytes) {
                        break;  // the pair's second half comes with the next block
                    }
                    const std::uint32_t low = unit(i + 2);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        m_bBadText = true;
                        return;
                    }
                    // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200, which
                    // is 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 4;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    m_bBadText = true;
                    return;
                } else {
                    i += 2;
                }
                AppendUtf8(m_text, code);
            }
            // Left over are one to three bytes: half a unit, or a first surrogate whose partner is
            // not complete.
            if (i < nBytes) {
                if (bLast) {
                    m_bBadText = true;
                } else {
                    m_pending.assign(pBytes + i, nBytes - i);
                }
            }
            break;
        }
        case EEncoding::Windows1252:
        case EEncoding::Latin1:
            // Every byte is a character here, so these encodings never set m_bBadText or leave
            // anything in m_pending.
            for (std::size_t i = 0; i < nBytes; ++i) {
                const unsigned char c = p[i];
                if (c >= 0x80 && c < 0xA0 && m_format.eEncoding == EEncoding::Windows1252) {
                    AppendUtf8(m_text, kWindows1252[c - 0x80]);
                } else {
                    AppendUtf8(m_text, c);
                }
            }
            break;
    }
}

// The loop ends because Parse asks for more only while m_bEof is unset, and reading sets it sooner
// or later. After false the record may hold part of an unfinished one.
bool CCsvReader::Next(CRecord& record) {
    while (true) {
        switch (Parse(record)) {
            case EParse::Record:
                return true;
            case EParse::End:
            case EParse::Failed:
                return false;
            case EParse::More:
                if (!ReadMore() && HasFailed()) {
                    return false;
                }
                break;
        }
    }
}

// Works on the local i and nLine; only finish stores them in the members. Returning More therefore
// discards the attempt, and the next call begins again at the start of the same record.
CCsvReader::EParse CCsvReader::Parse(CRecord& record) {
    if (HasFailed()) {
        return EParse::Failed;
    }
    const char cSep = m_format.cSeparator;
    const char cQuote = m_format.cQuote;
    const std::string& text = m_text;
    const std::size_t nSize = text.size();
    std::size_t i = m_nPos;
    std::uint64_t nLine = m_nLine;
    // The end of what could be decoded: of the file, or where its bytes stop
    // being of the encoding chosen.
    const auto badText = [&] {
        Fail(nLine, FormatText("the text is not %s; choose the file's encoding.",
                               {EncodingName(m_format.eEncoding)}));
        return EParse::Failed;
    };
    // A line break at the very end starts no further record: "a\n" is one record.
    if (i >= nSize) {
        if (!m_bEof) {
            return EParse::More;
        }
        return m_bBadText ? badText() : EParse::End;
    }

    std::size_t nField = 0;
    // Reuses the caller's strings and their memory. The record's fields and quoted must have equal
    // lengths on entry, as finish leaves them.
    const auto field = [&]() -> std::string& {
        if (record.fields.size() <= nField) {
            record.fields.emplace_back();
            record.quoted.push_back(0);
        }
        std::string& f = record.fields[nField];
        f.clear();
        record.quoted[nField] = 0;
        return f;
    };
    // The resizing drops fields left from a longer earlier record. The record takes m_nLine before
    // it moves on, so it names the line it began on.
    const auto finish = [&](std::size_t nNext, std::uint64_t nNextLine) {
        record.fields.resize(nField + 1);
        record.quoted.resize(nField + 1);
        record.nLine = m_nLine;
        m_nPos = nNext;
        m_nLine = nNextLine;
        return EParse::Record;
    };
    // A line break at k: where the record after it begins.
    const auto lineEnd = [&](std::size_t k) -> std::size_t {
        if (text[k] == '\r' && k + 1 < nSize && text[k + 1] == '\n') {
            return k + 2;
        }
        return k + 1;
    };

    // One field per pass. A separator always opens another field, so "a,b," has three, the last
    // one empty.
    while (true) {
        std::string& value = field();
        // A quote counts only as the first character of a field; in a"b it is ordinary text.
        if (cQuote != '\0' && i < nSize && text[i] == cQuote) {
            record.quoted[nField] = 1;
            const std::uint64_t nStartLine = nLine;
            ++i;
            while (true) {
                const std::size_t k = text.find(cQuote, i);
                const std::size_t nEnd = k == std::string::npos ? nSize : k;
                for (std::size_t j = i; j < nEnd; ++j) {
                    // A CRLF is counted at its LF, a lone CR at itself. A CR ending the decoded
                    // text may be counted too early, but that count is lost with the attempt.
                    if (text[j] == '\n' ||
                        (text[j] == '\r' && (j + 1 >= nSize || text[j + 1] != '\n'))) {
                        ++nLine;
                    }
                }
                value.append(text, i, nEnd - i);
                if (k == std::string::npos) {
                    if (!m_bEof) {
                        return EParse::More;
                    }
                    // Checked before the unclosed quote, since the closing one may lie in the
                    // bytes that could not be decoded.
                    if (m_bBadText) {
                        return badText();
                    }
                    Fail(nStartLine, "a quoted field begins here and is never closed.");
                    return EParse::Failed;
                }
                if (k + 1 >= nSize && !m_bEof) {
                    return EParse::More;  // a doubled quote may follow
                }
                // A doubled quote stands for one: "a""b" gives a, then the quote, then b.
                if (k + 1 < nSize && text[k + 1] == cQuote) {
                    value += cQuote;
                    i = k + 2;
                    continue;
                }
                i = k + 1;
                break;
            }
        }
        // Unquoted text (or what follows a closing quote, taken as written).
        std::size_t j = i;
        // Also runs after a closing quote, so "ab"cd becomes abcd and stays marked as quoted.
        while (j < nSize && text[j] != cSep && text[j] != '\n' && text[j] != '\r') {
            ++j;
        }
        value.append(text, i, j - i);
        if (j >= nSize) {
            if (!m_bEof) {
                return EParse::More;
            }
            if (m_bBadText) {
                return badText();
            }
            return finish(nSize, nLine);
        }
        if (text[j] == cSep) {
            i = j + 1;
            ++nField;
            continue;
        }
        // A CR at the end of what is decoded may be a CRLF's first half.
        if (text[j] == '\r' && j + 1 >= nSize && !m_bEof) {
            // Taking the CR alone would turn an LF at the start of the next block into a blank
            // record and put later line numbers one too high.
            return EParse::More;
        }
        return finish(lineEnd(j), nLine + 1);
    }
}

// ----------------------------------------------------------------- detecting

const char* CCsvReader::EncodingName(EEncoding eEncoding) {
    switch (eEncoding) {
        case EEncoding::Utf8:
            return "UTF-8";
        case EEncoding::Utf16LE:
            return "UTF-16LE";
        case EEncoding::Utf16BE:
            return "UTF-16BE";
        case EEncoding::Windows1252:
            return "Windows-1252";
        case EEncoding::Latin1:
            return "ISO-8859-1";
    }
    return "UTF-8";
}

// The order matters: the trials decode with the encoding, and the quote must be known before
// separators are compared, or those inside quotes would count. An empty head gives UTF-8, comma,
// double quote and no header.
CCsvReader::CFormat CCsvReader::Detect(std::string_view head) {
    CFormat format;
    if (head.substr(0, 2) == "\xFF\xFE") {
        format.eEncoding = EEncoding::Utf16LE;
    } else if (head.substr(0, 2) == "\xFE\xFF") {
        format.eEncoding = EEncoding::Utf16BE;
    } else if (head.substr(0, 3) == "\xEF\xBB\xBF" || IsUtf8(head)) {
        format.eEncoding = EEncoding::Utf8;
    } else {
        // UTF-16 without its mark: the ASCII characters' zero bytes give it away.
        std::size_t nEvenZeros = 0;
        std::size_t nOddZeros = 0;
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i] == '\0') {
                ++(i % 2 == 0 ? nEvenZeros : nOddZeros);
            }
        }
        if (nOddZeros > head.size() / 4 && nEvenZeros == 0) {
            format.eEncoding = EEncoding::Utf16LE;
        } else if (nEvenZeros > head.size() / 4 && nOddZeros == 0) {
            format.eEncoding = EEncoding::Utf16BE;
        } else {
            format.eEncoding = EEncoding::Windows1252;
        }
    }
    // The records of the start with a format (the last one, perhaps cut, left out).
    const bool bCut = head.size() >= kDetectBytes;
    // Keeps at most 100 records: 101 read become 100, and 40 from a cut head become 39. Blank
    // lines are left out, as they would count as records of one field.
    const auto records = [&](const CFormat& f) {
        CCsvReader reader(f);
        reader.OpenBytes(std::string(head));
        std::vector<CRecord> read;
        CRecord record;
        while (read.size() < 101 && reader.Next(record)) {
            if (!record.IsBlank()) {
                read.push_back(record);
            }
        }
        if (bCut && !read.empty() && read.size() < 101) {
            read.pop_back();
        }
        if (read.size() > 100) {
            read.pop_back();
        }
        return read;
    };

    // A quote: the double one unless only single ones open fields.
    format.cQuote = '"';
    {
        CFormat plain = format;
        // With quoting off, the quote characters stay in the values and can be counted.
        plain.cQuote = '\0';
        CCsvReader reader(plain);
        reader.OpenBytes(std::string(head.substr(0, 8192)));
        CRecord record;
        int nDouble = 0;
        int nSingle = 0;
        while (reader.Next(record)) {
            for (const std::string& value : record.fields) {
                nDouble += !value.empty() && value.front() == '"';
                // A single quote must also close the value, since an apostrophe can begin ordinary
                // text; the length test keeps a lone one from matching itself.
                nSingle += value.size() > 1 && value.front() == '\'' && value.back() == '\'';
            }
        }
        if (nDouble == 0 && nSingle > 0) {
            format.cQuote = '\'';
        }
    }

    // The separator that gives most records one number of fields, above one.
    double bestScore = 0;
    // A later separator needs a strictly better score, so on a tie the earlier one in this list
    // stays.
    for (const char cSeparator : {',', ';', '\t', '|'}) {
        CFormat f = format;
        f.cSeparator = cSeparator;
        const std::vector<CRecord> read = records(f);
        std::map<std::size_t, int> counts;
        for (const CRecord& record : read) {
            ++counts[record.fields.size()];
        }
        // The most frequent field count; of two equally frequent ones, the larger.
        const auto mode = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
            return a.second < b.second || (a.second == b.second && a.first < b.first);
        });
        if (mode == counts.end() || mode->first < 2) {
            continue;
        }
        // The share of records decides and the field count breaks ties: 95 of 100 records with 5
        // fields score 0.950005, all 100 with 3 fields 1.000003.
        const double score = static_cast<double>(mode->second) / static_cast<double>(read.size()) +
                             static_cast<double>(mode->first) / 1e6;
        if (score > bestScore) {
            bestScore = score;
            format.cSeparator = cSeparator;
        }
    }

    // A header: distinct texts, none empty, none a number or a date.
    const std::vector<CRecord> read = records(format);
    // The format starts with bHeader true, so it is cleared for input without records.
    format.bHeader = false;
    if (!read.empty()) {
        const CRecord& first = read.front();
        std::set<std::string> seen;
        bool bHeader = true;
        for (const std::string& value : first.fields) {
            std::string_view trimmed = value;
            while (!trimmed.empty() && trimmed.front() == ' ') {
                trimmed.remove_prefix(1);
            }
            while (!trimmed.empty() && trimmed.back() == ' ') {
                trimmed.remove_suffix(1);
            }
            // The emplace fails for a text already seen, so "id,name,id" is no header.
            bHeader = bHeader && !trimmed.empty() && !LooksLikeData(trimmed) &&
                      seen.emplace(trimmed).second;
        }
        format.bHeader = bHeader;
    }
    return format;
}

}  // namespace kestrel
