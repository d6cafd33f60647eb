#include "data/CCsvWriter.h"

#include "data/CRowEdits.h"
#include "data/CRowStore.h"

namespace kestrel {

void CCsvWriter::AppendField(std::string& line, std::string_view text, bool bNull) const {
    if (bNull) {
        return;
    }
    std::string converted;
    if (m_toUtf8) {
        converted = m_toUtf8(text);
        text = converted;
    }
    const bool bQuote = text.empty() || text.find_first_of(",\"\n\r") != std::string_view::npos;
    if (!bQuote) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

bool CCsvWriter::Write(const std::vector<std::string>& headings, const CRowStore& store,
                       const std::vector<std::uint32_t>& rows, const std::vector<int>& columns,
                       const CRowEdits* pEdits) {
    m_nRows = 0;
    m_file.SetProgress([this](std::uint64_t) { return !m_progress || m_progress(m_nRows); });
    if (!m_file.Open()) {
        return false;
    }
    std::string line;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendField(line, headings[i], false);
    }
    line += "\r\n";
    if (!m_file.Write(line)) {
        return false;
    }
    for (const std::uint32_t nRow : rows) {
        line.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            const CRowEdits::Value* pChanged = nullptr;
            if (pEdits != nullptr) {
                pChanged = pEdits->FindPending(nRow, columns[i]);
                if (pChanged == nullptr) {
                    pChanged = pEdits->FindSaved(nRow, columns[i]);
                }
            }
            if (pChanged != nullptr) {
                AppendField(line, pChanged->value_or(std::string()), !pChanged->has_value());
                continue;
            }
            bool bNull = false;
            const std::string_view text = store.GetCell(nRow, columns[i], &bNull);
            AppendField(line, text, bNull);
        }
        line += "\r\n";
        ++m_nRows;
        if (!m_file.Write(line)) {
            return false;
        }
    }
    return m_file.Commit();
}

}  // namespace kestrel
