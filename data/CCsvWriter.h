#pragma once
// Writes listed rows to a CSV file: RFC 4180, UTF-8, the headings first, NULL
// as an empty field and an empty text as "" (readers can tell the two apart),
// lines ended by CR LF. The file is replaced whole or not at all (CAtomicFile):
// after a failure or Cancel no file is left and one that was there is as it
// was. Qt-free: the page asks for the file and shows the progress.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/file/CAtomicFile.h"

namespace kestrel {

class CRowEdits;
class CRowStore;

class CCsvWriter {
public:
    // Called after each block has reached the file, with the rows written so
    // far; false cancels the export.
    using CProgress = std::function<bool(std::size_t nRows)>;
    // Turns a text of the store's encoding into UTF-8 (nullptr: it is UTF-8).
    using CToUtf8 = std::function<std::string(std::string_view)>;

    explicit CCsvWriter(std::string strPath) : m_file(std::move(strPath)) {}

    void SetProgress(CProgress progress) { m_progress = std::move(progress); }
    void SetToUtf8(CToUtf8 toUtf8) { m_toUtf8 = std::move(toUtf8); }

    // Writes the headings, then the stored rows given (CRowStore numbers),
    // each with the columns given in their order, as they show: a row's
    // changes (pEdits: pending or saved since listed) in place of its listed
    // values. True when the file was written and put in place.
    bool Write(const std::vector<std::string>& headings, const CRowStore& store,
               const std::vector<std::uint32_t>& rows, const std::vector<int>& columns,
               const CRowEdits* pEdits = nullptr);

    bool WasCancelled() const { return m_file.WasCancelled(); }
    // The system's reason of a failure (empty while none happened).
    const std::string& GetError() const { return m_file.GetError(); }

private:
    // One field of a line, quoted when it holds a comma, a quote or a line break.
    void AppendField(std::string& line, std::string_view text, bool bNull) const;

    CAtomicFile m_file;
    CProgress m_progress;
    CToUtf8 m_toUtf8;
    std::size_t m_nRows = 0;  // rows written so far
};

}  // namespace kestrel
