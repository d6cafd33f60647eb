/*
 * Keeps the statements that were run in memory, oldest first, and stores them as text: a header
 * line, then one line for each entry with six fields separated by tabs. Load and Save must agree
 * on the order of the fields, and PutField and SplitFields on the escapes. Add changes only the
 * memory, so a new entry reaches the file with the next Save. Load and Add both hold the list to
 * kMaxEntries by dropping the oldest.
 */
#include "sql/CSqlHistory.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/file/CAtomicFile.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

constexpr std::string_view kHeader = "kestrel-sql-history 1";

// A field on one line: backslash, tab, line feed and carriage return escaped.
void PutField(std::string& out, std::string_view field) {
    // With these escaped, a raw tab in the file only separates fields and a raw line feed only
    // ends a line, so a statement of several lines stays on one.
    for (const char c : field) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// The reverse of PutField. An empty line gives one empty field. After a backslash an unlisted
// character stands for itself, which turns a doubled backslash into one; a single backslash at the
// very end is kept.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The whole text must be the number: "12x" fails because end stops at the x. Overflow shows only
// in errno, which is therefore cleared first.
bool ToNumber(const std::string& text, std::int64_t& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) {
            // tolower is undefined for negative values other than EOF, and bytes of UTF-8 are
            // negative where char is signed, hence the cast.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return out;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

}  // namespace

CSqlHistory::CSqlHistory(std::string strPath) : m_strPath(std::move(strPath)) {}

// Empties the list before reading, so entries added earlier and not saved are lost.
bool CSqlHistory::Load() {
    m_entries.clear();
    m_strError.clear();
    std::ifstream file(m_strPath, std::ios::binary);
    if (!file) {
        if (errno == ENOENT) {
            return true;
        }
        m_strError = std::strerror(errno);
        return false;
    }
    std::string line;
    if (!std::getline(file, line) || line != kHeader) {
        m_strError = "It is not a history file of Kestrel's.";
        return false;
    }
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = SplitFields(line);
        CSqlHistoryEntry entry;
        std::int64_t nFailed = 0;
        // The count is tested first because the tests after it index the fields.
        if (fields.size() != 6 || !ToNumber(fields[0], entry.nTime) ||
            !ToNumber(fields[1], entry.nMicros) || !ToNumber(fields[2], nFailed)) {
            continue;  // a line this version cannot read is passed over
        }
        entry.bFailed = nFailed != 0;
        entry.strSource = fields[3];
        entry.strOutcome = fields[4];
        entry.strStatement = fields[5];
        m_entries.push_back(std::move(entry));
    }
    // Of 2005 entries read, the first 5 go, which are the oldest.
    if (m_entries.size() > kMaxEntries) {
        m_entries.erase(m_entries.begin(),
                        m_entries.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
    }
    return true;
}

bool CSqlHistory::Save() {
    std::string text(kHeader);
    text += '\n';
    for (const CSqlHistoryEntry& entry : m_entries) {
        text += std::to_string(entry.nTime) + '\t' + std::to_string(entry.nMicros) + '\t' +
                (entry.bFailed ? "1" : "0") + '\t';
        PutField(text, entry.strSource);
        text += '\t';
        PutField(text, entry.strOutcome);
        text += '\t';
        PutField(text, entry.strStatement);
        text += '\n';
    }
    // The steps stop at the first failure, and their order matters: the rights are narrowed before
    // any text is written to the temporary file.
    CAtomicFile file(m_strPath);
    // Only its user reads it: it holds what was typed.
    const bool bOk = file.Open() && ::chmod(file.GetTemporaryPath().c_str(), 0600) == 0 &&
                     file.Write(text) && file.Commit();
    if (!bOk) {
        // chmod is called outside the file object, so its failure is found in errno when GetError
        // is empty.
        m_strError = !file.GetError().empty() ? file.GetError() : std::strerror(errno);
        file.Discard();
    } else {
        m_strError.clear();
    }
    return bOk;
}

void CSqlHistory::Add(CSqlHistoryEntry entry) {
    if (entry.strStatement.size() > kMaxStatementBytes) {
        entry.strStatement = std::string(LeftBytes(entry.strStatement, kMaxStatementBytes));
    }
    m_entries.push_back(std::move(entry));
    // Load trims as well, so the list is at most one over the limit here and dropping one entry is
    // enough.
    if (m_entries.size() > kMaxEntries) {
        m_entries.erase(m_entries.begin());
    }
}

bool CSqlHistory::Matches(const CSqlHistoryEntry& entry, std::string_view text) {
    return ContainsNoCase(entry.strStatement, text) || ContainsNoCase(entry.strSource, text) ||
           ContainsNoCase(entry.strOutcome, text);
}

}  // namespace kestrel
