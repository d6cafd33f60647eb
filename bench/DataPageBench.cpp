// Lists a generated six-column table in the Data page (offscreen, shown, as a
// user would choose it) and reads the same table with a raw bound-column ODBC
// loop, each in a child process of the same run, on each data source:
//
// - the raw loop with the driver's default options, and with the driver's
//   streaming options (SQLite's StepAPI, psqlODBC's declare/fetch);
// - the Data page, shown offscreen alone: the time until the first rows show,
//   the time until the last, and the peak memory of the whole process (driver
//   included) against the bytes of text listed;
// - the Data page in Kestrel's real main window, on the display it is given
//   (DISPLAY; Xvfb with a window manager): the data source chosen with "...",
//   the table in the table list, timed from that choice until the first rows
//   and until the status with the final count are painted, beside the same
//   times offscreen;
// - with --move N (PostgreSQL): the resident memory after listing the big
//   table and then one of N rows, against a fresh start on the N rows alone.
//
//   bench_datapage [--rows N] [--repeat R] [--move N] [--profile] [--no-window]
//                  [SQLite|PostgreSQL|MariaDB ...]
//
// Without names, every data source that is there runs (a server that is not is
// said). --profile lists the table once in this process (for a profiler) and
// prints its time; --no-window leaves the real window out.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CKestrelApp.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "bench/BenchCommon.h"
#include "bench/BenchPages.h"
#include "bench/EventLoop.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// What the screen shows, by the paint events that reach the page: the first
// rows painted in the list, and the status that says the final count.
class CPaintWatch : public QObject {
public:
    explicit CPaintWatch(CDataPage& page) : m_page(page) { qApp->installEventFilter(this); }
    ~CPaintWatch() override { qApp->removeEventFilter(this); }
    CPaintWatch(const CPaintWatch&) = delete;
    CPaintWatch& operator=(const CPaintWatch&) = delete;

    // From now on, a paint of the status label showing `text` counts.
    void WaitForStatus(const QString& text) { m_strStatus = text; }
    bool RowsPainted() const { return m_bRowsPainted; }
    bool StatusPainted() const { return m_bStatusPainted; }
    Clock::time_point RowsTime() const { return m_rows; }
    Clock::time_point StatusTime() const { return m_status; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::Paint) {
            return false;
        }
        if (!m_bRowsPainted && pObject == m_page.GetRowList().viewport() &&
            m_page.GetRowModel().GetRowCount() > 0) {
            m_bRowsPainted = true;
            m_rows = Clock::now();
        }
        const auto* pLabel = qobject_cast<const QLabel*>(pObject);
        if (!m_bStatusPainted && !m_strStatus.isEmpty() && pLabel != nullptr &&
            pLabel->parentWidget() == &m_page && pLabel->isVisible() &&
            pLabel->text() == m_strStatus) {
            m_bStatusPainted = true;
            m_status = Clock::now();
        }
        return false;
    }

private:
    CDataPage& m_page;
    QString m_strStatus;
    bool m_bRowsPainted = false;
    bool m_bStatusPainted = false;
    Clock::time_point m_rows;
    Clock::time_point m_status;
};

// The processor time of the calling thread so far.
double ThreadCpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From the choice of the table (at `start`) until the page shows the last
// rows: the first rows painted (slot 0), the status with the final count
// painted (slot 1), the window's thread's processor time meanwhile (slot
// 3). Returns the bytes of text listed, -1 when the listing
// did not end as it should.
long long WatchListing(CDataPage& page, CPaintWatch& watch, Clock::time_point start) {
    const double threadStart = ThreadCpuSeconds();
    RunUntil([&] { return watch.RowsPainted() || !page.IsListing(); });
    RunUntil([&] { return !page.IsListing(); });
    const CRowModel& model = page.GetRowModel();
    if (model.GetRowCount() == 0 || page.WasListingStopped()) {
        return -1;
    }
    watch.WaitForStatus(QString::fromStdString(page.GetListingStatus()));
    page.update();  // a status set before the watch was told is painted again
    RunUntil([&] { return watch.StatusPainted(); });
    ReportExtra(std::chrono::duration<double>(watch.RowsTime() - start).count(), 0);
    ReportExtra(std::chrono::duration<double>(watch.StatusTime() - start).count(), 1);
    ReportExtra(ThreadCpuSeconds() - threadStart, 3);
    return static_cast<long long>(model.GetStore().GetTextBytes());
}

// The Data page's road: the user chooses the table (the view opens it, the
// page lists it), the page shown offscreen alone. Reports the seconds to the
// first rows and to the last (see WatchListing); returns the bytes of text
// listed. With `then`, that table is listed next (through the page's box) and
// the resident memory after it is reported instead (slot 0).
long long DataPageListing(const std::string& connect, const std::string& table,
                          const std::string& then = {}, long long* pStoreBytes = nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_datapage";
    char* argv[] = {name, nullptr};
    CApplication app(argc, argv);
    CMODBC db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    const CTableName* pTable = ListedTable(db, table);
    if (pTable == nullptr) {
        return -1;
    }
    CDataPage page;
    ShowPage(page);
    QCoreApplication::processEvents();
    CPaintWatch watch(page);
    // What the process holds before any row: the fixed base of the peak.
    ReportExtra(static_cast<double>(ResidentKb()), 2);

    const Clock::time_point start = Clock::now();
    page.Refresh(&db, db.OpenTable(*pTable));
    const long long bytes = WatchListing(page, watch, start);
    if (bytes < 0) {
        return -1;
    }
    if (pStoreBytes != nullptr) {
        *pStoreBytes = static_cast<long long>(page.GetRowModel().GetStore().GetMemoryBytes());
    }
    if (!then.empty()) {
        SetWindowText(page.GetDlgItem(IDC_SELECT), then);
        page.OnApply();
        RunUntil([&] { return !page.IsListing(); });
        ReportExtra(static_cast<double>(ResidentKb()), 0);
    }
    return bytes;
}

// The resident memory after a fresh start that lists only `table`.
long long FreshListing(const std::string& connect, const std::string& table) {
    const long long bytes = DataPageListing(connect, table);
    ReportExtra(static_cast<double>(ResidentKb()), 0);
    return bytes;
}

// The "..." button's dialog, answered with the bench's connect string.
class CBenchPrompt : public IConnectionPrompt {
public:
    explicit CBenchPrompt(std::string connect) : m_strConnect(std::move(connect)) {}
    std::optional<std::string> SelectDataSource(const std::string&) override {
        return m_strConnect;
    }
    std::optional<LoginAnswer> AskLogin(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }

private:
    std::string m_strConnect;
};

// The real main window on the display it is given: Kestrel starts (with
// settings of its own, the Data tab chosen), the data source is chosen with
// "...", and the table in the table list, as a user would. Reports as
// DataPageListing does.
long long WindowListing(const std::string& dir, const std::string& connect,
                        const std::string& table) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Settings of the bench's own, never the user's.
    const std::filesystem::path config = std::filesystem::path(dir) / "window-config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    int argc = 1;
    char name[] = "bench_datapage";
    char* argv[] = {name, nullptr};
    CApplication app(argc, argv);
    CBenchPrompt prompt(connect);
    SetConnectionPrompt(&prompt);
    CAppSettings::Open()->setValue(QStringLiteral("Last Choice/Tab"), 2);
    long long bytes = -1;
    {
        CKestrelApp theApp;
        if (!theApp.InitInstance({QStringLiteral("bench_datapage")})) {
            SetConnectionPrompt(nullptr);
            return -1;
        }
        CMainFrame* pFrame = theApp.GetMainFrame();
        RunUntil([&] {
            return pFrame->windowHandle() != nullptr && pFrame->windowHandle()->isExposed();
        });
        RunFor(200);  // the window manager has framed it
        CKestrelView* pView = theApp.GetView();
        pView->OnBrowseDataSource();
        if (pView->GetDatabase().IsOpen()) {
            CDataPage& page = pView->GetDataPage();
            CPaintWatch watch(page);
            ReportExtra(static_cast<double>(ResidentKb()), 2);
            const Clock::time_point start = Clock::now();
            if (CKestrelApp::ChooseEntry(*pView->Item<CComboBox>(IDC_TABLE), table, true)) {
                bytes = WatchListing(page, watch, start);
            }
        }
    }
    SetConnectionPrompt(nullptr);
    return bytes;
}

// True when a real window can be shown: a display is named.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // --move N: the small table's rows for the memory-after-moving figure.
    long moveRows = 0;
    Options options = ParseOptions(argc, argv, {{"--move", &moveRows}});
    // --no-window: no figures of the real window, also where there is a display.
    const auto noWindow = std::find(options.wanted.begin(), options.wanted.end(), "--no-window");
    const bool bWindow = noWindow == options.wanted.end() && HasDisplay();
    if (noWindow != options.wanted.end()) {
        options.wanted.erase(noWindow);
    } else if (!bWindow) {
        std::printf(
            "bench_datapage: no display (DISPLAY is not set), so no figures of the real window; "
            "run it under Xvfb with a window manager, e.g. Xvfb :77 -screen 0 1280x800x24 & "
            "DISPLAY=:77 openbox &\n");
    }
    const long rows = options.rows;
    const int repeat = options.repeat;
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    // A table for each size, so that runs of other sizes need not make it again.
    const std::string table =
        rows == 1000000 ? std::string("bench_rows") : "bench_rows_" + std::to_string(rows);
    const std::string sql = "SELECT * FROM " + table;
    std::printf("bench_datapage: %ld rows x 6 columns, best time of %d runs, highest peak\n", rows,
                repeat);
    for (const Source& source : Sources(dir, options.wanted)) {
        GenerateTable(source, rows, table);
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
        std::vector<Phase> phases = {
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
        if (bWindow) {
            phases.push_back({"Data page in the window",
                              [&] { return WindowListing(dir, source.connect, table); }});
        }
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
        // Memory per row: the peak above what the process held before the first row.
        const double baseMb = page.extras[2] / 1024.0;
        std::printf(
            "%-11s from the choice of the table: first rows painted after %.3f s, the final count "
            "after %.3f s (offscreen; the window's thread busy %.3f s); peak %.1f MB above a base "
            "of %.1f MB: %.2f x the text\n",
            source.name.c_str(), page.extras[0], page.extras[1], page.extras[3], peakMb - baseMb,
            baseMb, (peakMb - baseMb) / textMb);
        if (bWindow) {
            const PhaseResult& window = best[4];
            const double windowPeakMb = static_cast<double>(window.peakKb) / 1024.0;
            std::printf(
                "%-11s in the window: first rows painted after %.3f s (target <= 0.2), the final "
                "count after %.3f s: %.2f x offscreen (target <= 1.1; the window's thread busy "
                "%.3f s); whole-process peak %.1f MB: %.2f x the text\n",
                source.name.c_str(), window.extras[0], window.extras[1],
                window.extras[1] / page.extras[1], window.extras[3], windowPeakMb,
                windowPeakMb / textMb);
        }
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
