#pragma once
// Reads a CSV file record by record, as spreadsheets and databases write it
// (RFC 4180 and its usual variants): fields apart by a separator, a field in
// quotes may hold separators, quotes (doubled) and line breaks; lines end in
// CRLF, LF or CR. The file is read in blocks and turned into UTF-8 on the way
// (from UTF-8, UTF-16 or a one-byte encoding), so a file of any size takes a
// few blocks of memory. Each record says the line it begins on, so a
// message can name it. Detect looks at the start of a file and says what its
// encoding, separator, quote character and header line seem to be. Qt-free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CCsvReader {
public:
    enum class EEncoding { Utf8, Utf16LE, Utf16BE, Windows1252, Latin1 };

    struct CFormat {
        char cSeparator = ',';
        char cQuote = '"';    // '\0': no field is quoted
        bool bHeader = true;  // the first record names the columns
        EEncoding eEncoding = EEncoding::Utf8;
        bool operator==(const CFormat&) const = default;
    };

    // One record: its fields (as UTF-8), whether each was quoted ("" is an
    // empty text, never a missing value), and the line it begins on.
    struct CRecord {
        std::vector<std::string> fields;
        std::vector<char> quoted;
        std::uint64_t nLine = 0;  // 1 for the file's first line

        // A line with nothing on it.
        bool IsBlank() const { return fields.size() == 1 && fields[0].empty() && !quoted[0]; }
    };

    // How many bytes Detect wants to see (the start of the file).
    static constexpr std::size_t kDetectBytes = 64 * 1024;
    // What the start of a file suggests: the encoding (a byte order mark, or
    // UTF-8 when its bytes are valid UTF-8, else Windows-1252), the quote
    // character, the separator (comma, semicolon, tab or bar: the one that
    // gives the most records the same number of fields, more than one), and
    // a header line (a first record of distinct texts that are not numbers
    // or dates).
    static CFormat Detect(std::string_view head);
    static const char* EncodingName(EEncoding eEncoding);

    explicit CCsvReader(CFormat format) : m_format(format) {}
    ~CCsvReader();
    CCsvReader(const CCsvReader&) = delete;
    CCsvReader& operator=(const CCsvReader&) = delete;

    // Opens a file; false with the system's reason (GetError) when it cannot.
    bool Open(const std::string& strPath);
    // Reads bytes held in memory instead (what Detect looks at, tests).
    void OpenBytes(std::string bytes);

    // The next record; false at the end of the file, or on a failure
    // (GetError is then not empty: the file could not be read, a quoted
    // field is not closed, the text is not in the encoding chosen).
    bool Next(CRecord& record);
    bool HasFailed() const { return !m_strError.empty(); }
    const std::string& GetError() const { return m_strError; }

    // How far the reading has come: the bytes read of the file and its size.
    std::uint64_t GetBytesRead() const { return m_nBytesRead; }
    std::uint64_t GetSize() const { return m_nSize; }
    const CFormat& GetFormat() const { return m_format; }

private:
    enum class EParse { Record, End, More, Failed };
    EParse Parse(CRecord& record);
    // Reads and decodes the next block; false at the end of the input.
    bool ReadMore();
    void Decode(const char* pBytes, std::size_t nBytes, bool bLast);
    void Fail(std::uint64_t nLine, const std::string& what);

    CFormat m_format;
    int m_fd = -1;
    std::string m_bytes;           // the input held in memory (OpenBytes)
    std::size_t m_nMemoryPos = 0;  // how much of it was read
    bool m_bMemory = false;
    bool m_bEof = false;      // all input is decoded into m_text
    bool m_bStarted = false;  // the byte order mark was looked for
    bool m_bBadText = false;  // the decoder met bytes that are not of the encoding
    std::string m_pending;    // bytes of a character that a block cut
    std::string m_text;       // decoded text not yet parsed, from m_nPos on
    std::size_t m_nPos = 0;
    std::uint64_t m_nLine = 1;  // the line m_nPos is on
    std::uint64_t m_nBytesRead = 0;
    std::uint64_t m_nSize = 0;
    std::string m_strError;
};

}  // namespace kestrel
