// Lists a generated 1,000,000-row, six-column table in the Data page (offscreen,
// shown, with its progress dialog as a user would see it) and reads the same
// table with a raw bound-column ODBC loop, each in a child process of the same
// run, on each data source. Prints the time ratio and the memory of the listing.
//
// The drivers keep whole results in memory themselves, so a child's peak says
// little on its own: the memory of the listing is the Data page child's peak
// less the raw loop child's peak, and it is set against the bytes of text
// listed.
//
//   bench_datapage [--rows N] [--repeat R] [--profile] [SQLite|PostgreSQL|MariaDB ...]
//
// --profile lists the table once in this process (for a profiler) and prints its time.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// The Data page's road: the view opens the table, the page lists it.
long long DataPageListing(const std::string& connect, const std::string& table,
                          long long* pStoreBytes = nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_datapage";
    char* argv[] = {name, nullptr};
    CApplication app(argc, argv);
    CMODBC db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    db.OpenTable(table);
    CDataPage page;
    page.Create(nullptr);
    page.resize(900, 600);
    page.show();
    const CTableName typed = CTableName::Typed(table);
    page.Refresh(&db, &typed);
    QCoreApplication::processEvents();  // the first screen of rows is painted
    const CRowModel& model = page.GetRowModel();
    if (model.GetRowCount() == 0 || page.WasListingStopped()) {
        return -1;
    }
    if (pStoreBytes != nullptr) {
        *pStoreBytes = static_cast<long long>(model.GetStore().GetMemoryBytes());
    }
    return static_cast<long long>(model.GetStore().GetTextBytes());
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const long rows = options.rows;
    const int repeat = options.repeat;
    const bool profile = options.profile;
    const std::vector<std::string>& wanted = options.wanted;
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string table = "bench_rows";
    const std::string sql = "SELECT * FROM " + table;
    std::printf("bench_datapage: %ld rows x 6 columns, best time of %d runs, highest peak\n", rows,
                repeat);
    for (const Source& source : Sources(dir, wanted)) {
        GenerateTable(source, rows);
        if (profile) {
            const auto start = std::chrono::steady_clock::now();
            long long storeBytes = 0;
            const long long bytes = DataPageListing(source.connect, table, &storeBytes);
            std::printf(
                "%-11s Data page Refresh in this process: %.3f s, %lld bytes of text "
                "held in %lld bytes\n",
                source.name.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                bytes, storeBytes);
            continue;
        }
        const std::vector<Phase> phases = {
            {"raw ODBC, bound, row by row", [&] { return RawFetch(source.connect, sql, 1); }},
            {"Data page Refresh", [&] { return DataPageListing(source.connect, table); }},
        };
        const std::vector<PhaseResult> best = RunRounds(phases, repeat);
        const PhaseResult& raw = best[0];
        const PhaseResult& page = best[1];
        PrintRow(source.name, phases[0].name, raw, raw);
        PrintRow(source.name, phases[1].name, page, raw);
        const double listingMb = static_cast<double>(page.peakKb - raw.peakKb) / 1024.0;
        const double textMb = static_cast<double>(page.bytes) / (1024.0 * 1024.0);
        std::printf(
            "%-11s time ratio %.2f (target <= 1.3); listing memory %.1f MB (page peak "
            "%.1f MB - raw peak %.1f MB) for %.1f MB of text listed: ratio %.2f (target "
            "<= 2)\n",
            source.name.c_str(), page.seconds / raw.seconds, listingMb,
            static_cast<double>(page.peakKb) / 1024.0, static_cast<double>(raw.peakKb) / 1024.0,
            textMb, listingMb / textMb);
        std::fflush(stdout);
    }
    return 0;
}
