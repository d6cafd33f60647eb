#pragma once
// Export rows... for the rows a list shows: which rows (all, or the
// highlighted ones; while the listing runs, those listed so far), fixed when
// the user answers, the file from the save dialog only, and the writing with
// progress and Cancel (CCsvWriter). The list's note says what happened; a
// failure is said with the system's reason.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;

namespace kestrel {

class CDataListing;
class CRowListView;
class CRowModel;
struct CTableName;

class CRowsExport {
public:
    // How long an export runs before its progress shows, and what runs after
    // each update of the progress (where a test presses Cancel).
    struct CPolicy {
        std::chrono::milliseconds delay{500};
        std::function<void(QProgressDialog&)> afterUpdate;
    };
    // Returns the previous policy.
    static CPolicy SetPolicy(CPolicy policy);

    CRowsExport(const CRowModel& model, const CRowListView& list, QWidget* pOwner,
                CDataListing& note);

    // The questions, the save dialog (a name suggested from the table), then Write.
    void Ask(const CTableName& table, bool bListing);
    // Writes stored rows (CRowStore numbers) with the columns shown, in their
    // order. True when written.
    bool Write(const std::string& strPath, const std::vector<std::uint32_t>& rows);

private:
    const CRowModel& m_model;
    const CRowListView& m_list;
    QWidget* m_pOwner;
    CDataListing& m_note;
};

}  // namespace kestrel
