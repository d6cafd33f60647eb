// Reading CSV files: quoted fields, line breaks in them, the encodings, a
// file read in blocks, the failures named by their line, and what the start
// of a file tells of its format; and the column types guessed from values.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/CColumnGuess.h"
#include "data/CCsvReader.h"
#include "db/CTypeList.h"
#include "tests/common/TestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using EEncoding = CCsvReader::EEncoding;
using Records = std::vector<std::vector<std::string>>;

// Holds one whole read of a reader. The three lists run in step: lines[i] and quoted[i] belong to
// records[i], and quoted[i] has one flag for each field. An empty error means the data was read to
// its end.
struct CRead {
    Records records;
    std::vector<std::uint64_t> lines;
    std::vector<std::vector<char>> quoted;
    std::string error;
};

// Next returns false both at the end of the data and at a failure, so the error is fetched only
// after the loop to tell the two apart. Records read before a failure stay in the result.
CRead ReadAll(CCsvReader& reader) {
    CRead read;
    CCsvReader::CRecord record;
    while (reader.Next(record)) {
        read.records.push_back(record.fields);
        read.lines.push_back(record.nLine);
        read.quoted.push_back(record.quoted);
    }
    read.error = reader.GetError();
    return read;
}

// Nothing is detected here: the bytes are read with the format passed, or with the reader's
// defaults when there is none.
CRead ReadBytes(const std::string& bytes, CCsvReader::CFormat format = {}) {
    CCsvReader reader(format);
    reader.OpenBytes(bytes);
    return ReadAll(reader);
}

// Binary mode keeps CRLFs and UTF-16 bytes as given. The stream is a temporary, so the file is
// flushed and closed when the statement ends, before a caller opens it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(CsvReader, ReadsQuotedFieldsAndLineBreaksInThem) {
    struct Case {
        const char* what;
        std::string bytes;
        Records records;
        std::vector<std::uint64_t> lines;
    };
    const std::vector<Case> cases = {
        {"plain, LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CRLF, no line break at the end", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CR alone", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"separators and doubled quotes in quotes",
         "\"x,y\",\"say \"\"hi\"\"\"\n",
         {{"x,y", "say \"hi\""}},
         {1}},
        {"line breaks in quotes count as lines",
         "id,note\n1,\"two\nlines\"\n2,\"crlf\r\ninside\"\n3,last\n",
         {{"id", "note"}, {"1", "two\nlines"}, {"2", "crlf\r\ninside"}, {"3", "last"}},
         {1, 2, 4, 6}},
        {"empty fields and an empty text", "a,,\"\"\n", {{"a", "", ""}}, {1}},
        {"text after a closing quote is kept", "\"ab\"cd,e\n", {{"abcd", "e"}}, {1}},
        {"a blank line", "a\n\nb\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
        {"UTF-8 kept as it is", "Müller,東京\n", {{"Müller", "東京"}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CRead read = ReadBytes(c.bytes);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.records, c.records);
        EXPECT_EQ(read.lines, c.lines);
    }
    // Quoted or not: "" is an empty text, an empty field may stand for NULL.
    const CRead read = ReadBytes("a,,\"\"\n");
    // The second and third fields both read as an empty string; only this flag keeps them apart.
    EXPECT_EQ(read.quoted.at(0), (std::vector<char>{0, 0, 1}));
    // Other separators and quotes, and none.
    CCsvReader::CFormat format;
    format.cSeparator = ';';
    format.cQuote = '\'';
    // With the single quote as the quote character, double quotes are plain text and stay in the
    // field.
    EXPECT_EQ(ReadBytes("'a;b';\"c\"\n", format).records, (Records{{"a;b", "\"c\""}}));
    // A zero character turns quoting off: the semicolon between the quotes now separates, and both
    // quote marks stay in the fields.
    format.cQuote = '\0';
    EXPECT_EQ(ReadBytes("\"a;b\"\n", format).records, (Records{{"\"a", "b\""}}));
}

TEST(CsvReader, TurnsEveryEncodingIntoUtf8AndSkipsTheMark) {
    struct Case {
        const char* what;
        std::string bytes;
        EEncoding eEncoding;
    };
    const std::string expected = "é,€\n";
    // The UTF-16 texts hold zero bytes, so their length is given: 2 bytes of mark and 4 characters
    // of 2 bytes make 10. Without it the string would end at the first zero.
    const std::vector<Case> cases = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + expected, EEncoding::Utf8},
        {"UTF-16LE with its mark", std::string("\xFF\xFE\xE9\0,\0\xAC\x20\n\0", 10),
         EEncoding::Utf16LE},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\0\xE9\0,\x20\xAC\0\n", 10),
         EEncoding::Utf16BE},
        {"Windows-1252", "\xE9,\x80\n", EEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CCsvReader::Detect(c.bytes).eEncoding, c.eEncoding);
        CCsvReader::CFormat format;
        // Only the encoding is set; the separator and the quote stay at their defaults. A mark
        // that was not skipped would show up in the first field.
        format.eEncoding = c.eEncoding;
        const CRead read = ReadBytes(c.bytes, format);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.records, (Records{{"é", "€"}}));
    }
    // ISO-8859-1 takes 0x80 as its control character, Windows-1252 as the euro.
    CCsvReader::CFormat latin;
    latin.eEncoding = EEncoding::Latin1;
    EXPECT_EQ(ReadBytes("\xE9\n", latin).records, (Records{{"é"}}));
}

TEST(CsvReader, ReadsAFileInBlocksAcrossEveryBoundary) {
    // Records and characters cut by the 1 MiB blocks: a quoted field longer
    // than a block, a doubled quote, a CRLF and a three-byte character at many
    // offsets, in UTF-8 and UTF-16.
    CTempFolder folder;
    std::string text = "id,text\r\n";
    Records expected = {{"id", "text"}};
    // Longer than 1 MiB (1,048,576 bytes) in UTF-8, and 3,000,000 bytes in UTF-16, so the field
    // crosses at least one block boundary in either encoding.
    const std::string longField(1500000, 'x');
    text += "0,\"" + longField + "\"\r\n";
    expected.push_back({"0", longField});
    for (int i = 1; i < 40000; ++i) {
        // The value as it should be read; the line added to the text has the same value with its
        // quotes doubled.
        const std::string value = "€ \"q\" " + std::to_string(i);
        text += std::to_string(i) + ",\"€ \"\"q\"\" " + std::to_string(i) + "\"\r\n";
        expected.push_back({std::to_string(i), value});
    }
    for (const EEncoding eEncoding : {EEncoding::Utf8, EEncoding::Utf16LE}) {
        SCOPED_TRACE(CCsvReader::EncodingName(eEncoding));
        std::string bytes;
        if (eEncoding == EEncoding::Utf8) {
            bytes = text;
        } else {
            // Every character of the text is in the basic plane.
            bytes = "\xFF\xFE";
            // Turns the UTF-8 text into UTF-16LE by hand. It knows only ASCII and three-byte
            // characters, which is all the text holds; a two-byte character added to the text
            // would need a branch of its own.
            for (std::size_t i = 0; i < text.size();) {
                const auto c = static_cast<unsigned char>(text[i]);
                std::uint32_t code = c;
                std::size_t n = 1;
                if (c >= 0xE0) {
                    // The euro sign, E2 82 AC, gives 0x2000 | 0x80 | 0x2C = 0x20AC, written below
                    // as AC 20, low byte first as the mark FF FE announces.
                    code = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
                    n = 3;
                }
                bytes += static_cast<char>(code & 0xFF);
                bytes += static_cast<char>(code >> 8);
                i += n;
            }
        }
        // Both rounds use the same name; writing truncates the file, so the second text replaces
        // the first.
        const std::string path = folder.File("big.csv");
        WriteFile(path, bytes);
        CCsvReader::CFormat format;
        format.eEncoding = eEncoding;
        CCsvReader reader(format);
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.GetSize(), bytes.size());
        const CRead read = ReadAll(reader);
        EXPECT_EQ(read.error, "");
        ASSERT_EQ(read.records.size(), expected.size());
        // Compared as a plain truth value, so that a mismatch does not print megabytes of records.
        EXPECT_TRUE(read.records == expected);
        // No field holds a line break here, so the last record's line equals the number of
        // records: the heading, the long row and 39,999 more make 40,001.
        EXPECT_EQ(read.lines.back(), expected.size());
        EXPECT_EQ(reader.GetBytesRead(), bytes.size());
    }
}

TEST(CsvReader, NamesTheLineOfWhatCannotBeRead) {
    struct Case {
        const char* what;
        std::string bytes;
        EEncoding eEncoding;
        std::size_t nRecords;  // read before the failure
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a quote never closed", "a,b\n1,\"open\nand on\n", EEncoding::Utf8, 1,
         "Line 2: a quoted field begins here and is never closed."},
        {"bytes that are not UTF-8", "a\nb\nc\xE9\nd\n", EEncoding::Utf8, 2,
         "Line 3: the text is not UTF-8; choose the file's encoding."},
        {"half a UTF-16 character", std::string("a\0\n\0b", 5), EEncoding::Utf16LE, 1,
         "Line 2: the text is not UTF-16LE; choose the file's encoding."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCsvReader::CFormat format;
        format.eEncoding = c.eEncoding;
        const CRead read = ReadBytes(c.bytes, format);
        EXPECT_EQ(read.records.size(), c.nRecords);
        EXPECT_EQ(read.error, c.error);
    }
    CCsvReader reader({});
    // A file that cannot be opened is reported by Open itself, without a call of Next; the message
    // begins with the path and ends with the system's reason.
    EXPECT_FALSE(reader.Open("/nonexistent/rows.csv"));
    EXPECT_EQ(reader.GetError(),
              "/nonexistent/rows.csv cannot be read: No such file or directory.");
}

TEST(CsvReader, DetectsTheSeparatorQuoteAndHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        char cSeparator;
        char cQuote;
        bool bHeader;
    };
    // Quote and separator have a fallback: a file without quotes gives the double quote, one
    // column gives the comma. A first line counts as a header when its texts are distinct and none
    // is a number or a date, even if the rows below are text too, as with the bars.
    const std::vector<Case> cases = {
        {"commas and a header", "id,name\n1,Ann\n2,\"B, C\"\n", ',', '"', true},
        {"semicolons, commas in the text", "id;name\n1;Ann, B\n2;C\n", ';', '"', true},
        {"tabs, no header", "1\tAnn\n2\tBob\n", '\t', '"', false},
        {"bars", "a|b|c\nx|y|z\n", '|', '"', true},
        {"single quotes", "'id','name'\n'1','a,b'\n", ',', '\'', true},
        {"a header of numbers is none", "2024,2025\n1,2\n", ',', '"', false},
        {"a header with a date is none", "name,2026-01-05\nx,y\n", ',', '"', false},
        {"one column", "name\nAnn\nBob\n", ',', '"', true},
        {"a repeated heading is no header", "a,a\nx,y\n", ',', '"', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CCsvReader::CFormat format = CCsvReader::Detect(c.bytes);
        EXPECT_EQ(format.cSeparator, c.cSeparator);
        EXPECT_EQ(format.cQuote, c.cQuote);
        EXPECT_EQ(format.bHeader, c.bHeader);
        EXPECT_EQ(format.eEncoding, EEncoding::Utf8);
    }
}

TEST(ColumnGuess, TheKindThatHoldsEveryValue) {
    using EKind = CColumnGuess::EKind;
    struct Case {
        std::vector<std::string> values;
        EKind eKind;
    };
    // One value can widen the kind for the whole column: 3000000000 is past the 32-bit limit of
    // 2147483647, 2e10 turns decimals into doubles, and a time among dates makes timestamps. Where
    // no narrower kind fits them all it is text: a number beside a date, month 13, or 007, whose
    // zeros a number would lose.
    const std::vector<Case> cases = {
        {{}, EKind::None},
        {{"1", "-20", "0"}, EKind::Integer},
        {{"1", "3000000000"}, EKind::BigInteger},
        {{"1", "2.50", "-0.125"}, EKind::Decimal},
        {{"1.5", "2e10"}, EKind::Double},
        {{"007", "12"}, EKind::Text},
        {{"2026-01-05", "2026-12-31"}, EKind::Date},
        {{"2026-01-05", "2026-01-05 10:30:00"}, EKind::Timestamp},
        {{"2026-01-05T10:30:00.25"}, EKind::Timestamp},
        {{"2026-13-05"}, EKind::Text},
        {{"1", "x"}, EKind::Text},
        {{"1", "2026-01-05"}, EKind::Text},
        {{"1."}, EKind::Text},
    };
    for (const Case& c : cases) {
        // A guess gathers over all values added, so each case needs a new one.
        CColumnGuess guess;
        for (const std::string& value : c.values) {
            guess.Add(value);
        }
        EXPECT_EQ(guess.GetKind(), c.eKind) << ::testing::PrintToString(c.values);
    }
    CColumnGuess text;
    text.Add("Ødegård");
    // The length counts characters, not bytes: the word has 7 characters but 9 bytes in UTF-8, as
    // Ø and å take two each.
    EXPECT_EQ(text.GetMaxLength(), 7U);
}
