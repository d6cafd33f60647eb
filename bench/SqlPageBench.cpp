// Lists a generated six-column table on the SQL page (its own connection, its
// own reader: SELECT * run as it is, the rows into the Data page's row model
// as they arrive) and on the Data page (the table chosen as a user does), each
// in a child process of the same run, on each data source, and says how long
// the SQL page takes against the Data page (target: at most 1.1 x).
//
//   bench_sqlpage [--rows N] [--repeat R] [SQLite|PostgreSQL|MariaDB ...]

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/BenchPages.h"
#include "bench/EventLoop.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"
#include "sql/CSqlPage.h"
#include "sql/CSqlResultGrid.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// What both listings share: the application object, offscreen, and the data
// source opened as the view opens it.
struct CWindowRig {
    explicit CWindowRig(const std::string& connect) {
        db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    }
    // Before the application object: offscreen, and the page's history in a
    // folder of the benchmark's, never the user's.
    static int Prepare() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string data = std::filesystem::temp_directory_path() / "kestrel-bench" / "data";
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        return 1;
    }
    int argc = Prepare();
    char name[14] = "bench_sqlpage";
    char* argv[2] = {name, nullptr};
    CApplication app{argc, argv};
    CMODBC db;
};

// The Data page: the user chooses the table. Returns the bytes of text listed.
long long DataPageListing(const std::string& connect, const std::string& table) {
    CWindowRig rig(connect);
    const CTableName* pTable = ListedTable(rig.db, table);
    if (pTable == nullptr) {
        return -1;
    }
    CDataPage page;
    ShowPage(page);
    const Clock::time_point start = Clock::now();
    page.Refresh(&rig.db, rig.db.OpenTable(*pTable));
    RunUntil([&] { return !page.IsListing(); });
    ReportExtra(Since(start));
    if (page.WasListingStopped()) {
        return -1;
    }
    return static_cast<long long>(page.GetRowModel().GetStore().GetTextBytes());
}

// The SQL page: the same rows by their SELECT, run as the user runs it. Its
// connection is made by a first statement, outside the time measured.
long long SqlPageListing(const std::string& connect, const std::string& table) {
    CWindowRig rig(connect);
    CSqlPage page;
    ShowPage(page);
    page.SetDataSource(&rig.db, "bench");
    page.SetText("SELECT 1");
    page.OnRun();
    RunUntil([&] { return !page.IsRunning(); });
    page.SetText("SELECT * FROM " + table);
    const Clock::time_point start = Clock::now();
    page.OnRun();
    RunUntil([&] { return !page.IsRunning(); });
    ReportExtra(Since(start));
    const std::vector<CSqlResultGrid*> grids = page.GetResults();
    if (grids.size() != 1) {
        return -1;
    }
    return static_cast<long long>(grids[0]->GetModel().GetStore().GetTextBytes());
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string table = "bench_rows";
    std::printf("bench_sqlpage: %ld rows x 6 columns, best time of %d runs, highest peak\n",
                options.rows, options.repeat);
    for (const Source& source : Sources(dir, options.wanted)) {
        GenerateTable(source, options.rows);
        const std::vector<Phase> phases = {
            {"Data page listing", [&] { return DataPageListing(source.connect, table); }},
            {"SQL page listing", [&] { return SqlPageListing(source.connect, table); }},
        };
        const std::vector<PhaseResult> best = RunRounds(phases, options.repeat);
        for (std::size_t i = 0; i < phases.size(); ++i) {
            PrintRow(source.name, phases[i].name, best[i], best[0]);
        }
        const bool bSame = best[0].bytes == best[1].bytes && best[0].bytes > 0;
        std::printf(
            "%-11s SQL page %.3f s against the Data page's %.3f s: %.2f x (target <= 1.1)%s; "
            "peak %.1f MB against %.1f MB\n",
            source.name.c_str(), best[1].extra, best[0].extra, best[1].extra / best[0].extra,
            bSame ? "" : " -- the two listed different texts",
            static_cast<double>(best[1].peakKb) / 1024.0,
            static_cast<double>(best[0].peakKb) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
