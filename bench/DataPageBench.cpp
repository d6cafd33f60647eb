// Lists a generated six-column table in the Data page (offscreen, shown, as a
// user would choose it) and reads the same table with a raw bound-column ODBC
// loop, each in a child process of the same run, on each data source:
//
// - the raw loop with the driver's default options, and with the driver's
//   streaming options (SQLite's StepAPI, psqlODBC's declare/fetch);
// - the Data page: the time until the first rows show, the time until the
//   last, and the peak memory of the whole process (driver included) against
//   the bytes of text listed;
// - with --move N (PostgreSQL): the resident memory after listing the big
//   table and then one of N rows, against a fresh start on the N rows alone.
//
//   bench_datapage [--rows N] [--repeat R] [--move N] [--profile] [SQLite|PostgreSQL|MariaDB ...]
//
// --profile lists the table once in this process (for a profiler) and prints its time.

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/EventLoop.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// The Data page's road: the user chooses the table (the view opens it, the
// page lists it). Reports the seconds to the first rows shown; returns the
// bytes of text listed. With `then`, that table is listed next (through the
// page's box) and the resident memory after it is reported instead.
long long DataPageListing(const std::string& connect, const std::string& table,
                          const std::string& then = {}, long long* pStoreBytes = nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_datapage";
    char* argv[] = {name, nullptr};
    CApplication app(argc, argv);
    CMODBC db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    CNullListTarget list;  // the tables' identities are what is wanted
    db.FillTableList(list);
    const CTableName* pTable = db.FindListedTable(table);
    if (pTable == nullptr) {
        return -1;
    }
    CDataPage page;
    page.Create(nullptr);
    page.resize(900, 600);
    page.show();
    const CRowModel& model = page.GetRowModel();

    const Clock::time_point start = Clock::now();
    page.Refresh(&db, db.OpenTable(*pTable));
    RunUntil([&] { return model.GetRowCount() > 0 || !page.IsListing(); });
    QCoreApplication::processEvents();  // the first screen of rows is painted
    ReportExtra(Since(start));
    RunUntil([&] { return !page.IsListing(); });
    if (model.GetRowCount() == 0 || page.WasListingStopped()) {
        return -1;
    }
    const long long bytes = static_cast<long long>(model.GetStore().GetTextBytes());
    if (pStoreBytes != nullptr) {
        *pStoreBytes = static_cast<long long>(model.GetStore().GetMemoryBytes());
    }
    if (!then.empty()) {
        SetWindowText(page.GetDlgItem(IDC_SELECT), then);
        page.OnApply();
        RunUntil([&] { return !page.IsListing(); });
        ReportExtra(static_cast<double>(ResidentKb()));
    }
    return bytes;
}

// The resident memory after a fresh start that lists only `table`.
long long FreshListing(const std::string& connect, const std::string& table) {
    const long long bytes = DataPageListing(connect, table);
    ReportExtra(static_cast<double>(ResidentKb()));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // --move N: the small table's rows for the memory-after-moving figure.
    long moveRows = 0;
    const Options options = ParseOptions(argc, argv, {{"--move", &moveRows}});
    const long rows = options.rows;
    const int repeat = options.repeat;
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string table = "bench_rows";
    const std::string sql = "SELECT * FROM " + table;
    std::printf("bench_datapage: %ld rows x 6 columns, best time of %d runs, highest peak\n", rows,
                repeat);
    for (const Source& source : Sources(dir, options.wanted)) {
        GenerateTable(source, rows);
        if (options.profile) {
            const Clock::time_point start = Clock::now();
            long long storeBytes = 0;
            const long long bytes = DataPageListing(source.connect, table, {}, &storeBytes);
            std::printf(
                "%-11s Data page listing in this process: %.3f s, %lld bytes of text "
                "held in %lld bytes\n",
                source.name.c_str(), Since(start), bytes, storeBytes);
            continue;
        }
        // The drivers' own streaming: SQLite's StepAPI, psqlODBC's read-by-cursor
        // (which Kestrel does not use: it reads through a cursor of its own, the
        // driver's crashes when the server dies; the loop here is a yardstick).
        std::string streaming = WithDriverOptions(source.connect, 15);
        if (DriverFamilyOf(source.connect) == DriverFamily::PostgreSQL) {
            streaming = WithConnectValue(WithConnectValue(streaming, "UseDeclareFetch", "1"),
                                         "Fetch", "10000");
        }
        const std::vector<Phase> phases = {
            {"raw ODBC, driver's defaults", [&] { return RawFetch(source.connect, sql, 1); }},
            {"raw ODBC, streaming options", [&] { return RawFetch(streaming, sql, 1); }},
            // The same loop on a second thread, as the listing runs: the driver's own
            // locks cost more once a process has two threads.
            {"raw ODBC, streaming, on a thread",
             [&] {
                 long long bytes = 0;
                 std::thread([&] { bytes = RawFetch(streaming, sql, 1); }).join();
                 return bytes;
             }},
            {"Data page listing", [&] { return DataPageListing(source.connect, table); }},
        };
        const std::vector<PhaseResult> best = RunRounds(phases, repeat);
        const PhaseResult& raw = best[0];
        const PhaseResult& rawStreaming = best[1];
        const PhaseResult& rawThread = best[2];
        const PhaseResult& page = best[3];
        for (std::size_t i = 0; i < phases.size(); ++i) {
            PrintRow(source.name, phases[i].name, best[i], raw);
        }
        const double textMb = static_cast<double>(page.bytes) / (1024.0 * 1024.0);
        const double peakMb = static_cast<double>(page.peakKb) / 1024.0;
        std::printf(
            "%-11s first rows after %.3f s (target <= 0.2); whole listing %.2f x the raw loop "
            "with the driver's defaults (target <= 1.0), %.2f x with the streaming options "
            "(target <= 1.2), %.2f x with them on a thread; whole-process peak %.1f MB for "
            "%.1f MB of text: %.2f x (target <= 2)\n",
            source.name.c_str(), page.extra, page.seconds / raw.seconds,
            page.seconds / rawStreaming.seconds, page.seconds / rawThread.seconds, peakMb, textMb,
            peakMb / textMb);
        if (moveRows > 0) {
            const std::string small = "bench_small";
            GenerateTable(source, moveRows, small);
            const std::vector<Phase> move = {
                {"fresh start, small table", [&] { return FreshListing(source.connect, small); }},
                {"big table, then the small one",
                 [&] { return DataPageListing(source.connect, table, "SELECT * FROM " + small); }},
            };
            const std::vector<PhaseResult> moved = RunRounds(move, 1);
            std::printf(
                "%-11s resident after moving from %ld rows to %ld: %.1f MB, a fresh start on "
                "%ld rows: %.1f MB: %.2f x (target <= 1.5)\n",
                source.name.c_str(), rows, moveRows, moved[1].extra / 1024.0, moveRows,
                moved[0].extra / 1024.0, moved[1].extra / moved[0].extra);
        }
        std::fflush(stdout);
    }
    return 0;
}
