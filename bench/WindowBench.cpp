// Whether the window keeps answering during long work on its rows: a timer
// ticks every 5 ms on the window's thread while the work runs, and the longest
// gap between two ticks is what a user would feel as a frozen window (target:
// at most 100 ms). On each data source, with a generated table:
//
// - sorting the rows of the user's own statement (N rows, default 1,000,000)
//   by a text and by a number column in the Data page, against the same sort
//   run on the window's thread (as Kestrel did it before);
// - the print preview of a list of M rows (default 100,000): laying its pages
//   out and going through them, against Qt's preview dialog that records every
//   page first (as before), with the resident memory during and after;
// - Find over the N rows (a text in no cell: every cell looked at; one in the
//   last row), case ignored and matched, against a plain loop over the same
//   cells of the row store (std::string_view::find); and the filter line on
//   the statement's rows, filtered where they are (a text and a number).
//
//   bench_window [--rows N] [--preview M] [SQLite|PostgreSQL|MariaDB ...]

#include <malloc.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/BenchPages.h"
#include "bench/EventLoop.h"
#include "data/CDataPage.h"
#include "data/CFilterHeader.h"
#include "data/CFindBar.h"
#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CListPrinter.h"
#include "framework/ui/CPreviewPages.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/RowText.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// A timer ticking on the window's thread; the longest time between two ticks.
class CGapMeter {
public:
    CGapMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
            m_last = now;
        });
    }
    void Start() {
        m_longest = 0;
        m_last = Clock::now();
        m_timer.start();
    }
    // The longest gap in milliseconds (the end counts as a tick).
    double Stop() {
        m_timer.stop();
        m_longest = std::max(m_longest, Since(m_last));
        return m_longest * 1000;
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

void List(CDataPage& page, const std::string& statement) {
    SetWindowText(page.GetDlgItem(IDC_SELECT), statement);
    page.OnApply();
    RunUntil([&] { return !page.IsListing() && !page.IsSorting(); });
}

int ColumnOf(const CDataPage& page, const std::string& name) {
    const auto& columns = page.GetRowModel().GetColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].strName == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SortFigures(const Source& source, CDataPage& page) {
    List(page, "SELECT * FROM bench_rows WHERE id > 0");
    const CRowModel& model = page.GetRowModel();
    std::printf("%-11s sort of %d rows of the user's own statement:\n", source.name.c_str(),
                model.GetRowCount());
    // The same rows in a model of their own, sorted on the window's thread as before.
    CRowModel before;
    before.SetColumns(model.GetColumns());
    const int nColumns = model.columnCount();
    for (int r = 0; r < model.GetRowCount(); ++r) {
        for (int c = 0; c < nColumns; ++c) {
            bool bNull = false;
            const std::string_view text = model.GetCellView(r, c, &bNull);
            if (bNull) {
                before.AddNullCell();
            } else {
                before.AddCell(text);
            }
        }
        before.EndRow();
    }
    before.Commit();
    CGapMeter gaps;
    for (const char* column : {"note", "city", "qty"}) {
        const int nColumn = ColumnOf(page, column);
        gaps.Start();
        const Clock::time_point start = Clock::now();
        page.OnSortColumn(nColumn);
        RunUntil([&] { return !page.IsSorting(); });
        const double seconds = Since(start);
        const double longest = gaps.Stop();
        const Clock::time_point sync = Clock::now();
        before.SortRows(nColumn, false);
        std::printf(
            "%-11s   by %-4s: %.2f s, longest gap of the window's loop %.0f ms (target <= 100); "
            "on the window's thread: %.2f s without an answer\n",
            source.name.c_str(), column, seconds, longest, Since(sync));
        page.OnSortColumn(nColumn);  // descending next time: back to a fresh order for the next
        RunUntil([&] { return !page.IsSorting(); });
    }
}

void FindAndFilterFigures(const Source& source, CDataPage& page) {
    List(page, "SELECT * FROM bench_rows WHERE id > 0");
    const CRowModel& model = page.GetRowModel();
    const int nRows = model.GetRowCount();
    const auto nColumns = static_cast<std::size_t>(model.columnCount());
    std::printf("%-11s find and filter in %d rows of the user's own statement:\n",
                source.name.c_str(), nRows);
    // The plain loop: every cell of the store, searched as bytes.
    Clock::time_point start = Clock::now();
    std::vector<std::string_view> cells(nColumns);
    std::unique_ptr<bool[]> nulls(new bool[nColumns]);
    long nHits = 0;
    for (int r = 0; r < nRows; ++r) {
        model.GetStore().GetRowCells(model.GetStoreRow(r), cells.data(), nulls.get());
        for (std::size_t c = 0; c < nColumns; ++c) {
            nHits += cells[c].find("no such text") != std::string_view::npos ? 1 : 0;
        }
    }
    const double raw = Since(start);
    std::printf("%-11s   plain loop over the store's cells: %.3f s (%ld found)\n",
                source.name.c_str(), raw, nHits);
    // The same through the model's texts, as a view's search would go (a
    // QVariant and a QString a cell).
    start = Clock::now();
    const QString needle = QStringLiteral("no such text");
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < static_cast<int>(nColumns); ++c) {
            nHits += model.data(model.index(r, c), CellTextRole)
                             .toString()
                             .contains(needle, Qt::CaseInsensitive)
                         ? 1
                         : 0;
        }
    }
    std::printf("%-11s   the same through the model's QVariant texts, case ignored: %.3f s\n",
                source.name.c_str(), Since(start));
    CFindBar& bar = page.GetFindBar();
    CGapMeter gaps;
    const std::string last = "Row " + std::to_string(nRows);  // the last id's note: "... row N"
    const struct {
        const char* text;
        bool bMatchCase;
        const char* what;
    } finds[] = {
        {"no such text", false, "a text in no cell, case ignored"},
        {"no such text", true, "a text in no cell, case matched"},
        {last.c_str(), false, "a text of one row (the note of the last id), case ignored"},
    };
    for (const auto& find : finds) {
        page.GetRowList().setCurrentIndex(model.index(0, 0));
        bar.GetBox().setText(QString::fromUtf8(find.text));
        bar.GetMatchCase().setChecked(find.bMatchCase);
        gaps.Start();
        start = Clock::now();
        page.OnFindNext(true);
        RunUntil([&] { return !bar.IsSearching(); });
        const double seconds = Since(start);
        const double longest = gaps.Stop();
        std::printf(
            "%-11s   Find, %s: %.3f s (%.2f x the plain loop), longest gap of the window's loop "
            "%.0f ms (target <= 100): %s\n",
            source.name.c_str(), find.what, seconds, raw > 0 ? seconds / raw : 0.0, longest,
            bar.GetNote().c_str());
    }
    bar.Close();
    CFilterHeader& boxes = page.GetRowList().GetFilterHeader();
    const struct {
        const char* column;
        const char* text;
    } filters[] = {{"note", "row 5"}, {"qty", ">= 50"}, {"note", "*row 99?9"}};
    for (const auto& filter : filters) {
        std::vector<std::string> texts(nColumns);
        texts[static_cast<std::size_t>(ColumnOf(page, filter.column))] = filter.text;
        boxes.SetTexts(texts);
        gaps.Start();
        start = Clock::now();
        page.OnFilterEdited(true);
        RunUntil([&] { return !page.IsSorting(); });
        const double seconds = Since(start);
        const double longest = gaps.Stop();
        std::printf(
            "%-11s   filter %s \"%s\": %d of %d rows in %.3f s, longest gap of the window's "
            "loop %.0f ms (target <= 100)\n",
            source.name.c_str(), filter.column, filter.text, model.GetRowCount(), nRows, seconds,
            longest);
    }
    boxes.SetTexts({});
    page.OnFilterEdited(true);
    RunUntil([&] { return !page.IsSorting(); });
}

void PreviewFigures(const Source& source, CDataPage& page) {
    List(page, "SELECT * FROM bench_preview");
    const int nRows = page.GetRowModel().GetRowCount();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CListPrinter::CHeader header{QStringLiteral("Data source: bench    Table: bench_preview"),
                                 QStringLiteral("Data: SELECT * FROM bench_preview"),
                                 QStringLiteral("today")};
    malloc_trim(0);
    const long startKb = ResidentKb();
    long peakKb = startKb;
    CGapMeter gaps;
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] { peakKb = std::max(peakKb, ResidentKb()); });
    memory.start(20);

    // Kestrel's preview: laid out in slices, then pages turned.
    gaps.Start();
    Clock::time_point start = Clock::now();
    int nPages = 0;
    double layout = 0;
    {
        CPrintPreviewDlg preview(page.GetRowList(), header, printer, 1);
        preview.show();
        RunUntil([&] { return preview.IsLaidOut(); });
        layout = Since(start);
        nPages = preview.GetPageCount();
        for (const int nPage : {1, 2, nPages / 2, nPages / 2 + 1, nPages - 1}) {
            preview.GetPages().GoToPage(nPage);
            RunFor(30);
        }
        preview.SetPagesSideBySide(2);
        RunFor(30);
    }
    const double longest = gaps.Stop();
    RunFor(50);
    const long afterKb = ResidentKb();
    std::printf(
        "%-11s print preview of %d rows: %d pages laid out in %.2f s, longest gap of the "
        "window's loop %.0f ms (target <= 100); resident %.1f MB before, %.1f MB at most, "
        "%.1f MB after it closed\n",
        source.name.c_str(), nRows, nPages, layout, longest, startKb / 1024.0, peakKb / 1024.0,
        afterKb / 1024.0);

    // Qt's preview dialog as Kestrel used it before: every page recorded first.
    malloc_trim(0);
    const long beforeStartKb = ResidentKb();
    peakKb = beforeStartKb;
    double recorded = 0;
    {
        QPrintPreviewDialog preview(&printer);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* pPrinter) {
            CListPrinter pages(page.GetRowList(), header);
            pages.Layout(*pPrinter);
            QPainter painter(pPrinter);
            pages.Print(painter);
        });
        preview.show();
        start = Clock::now();
        if (auto* pWidget = preview.findChild<QPrintPreviewWidget*>()) {
            pWidget->updatePreview();
        }
        recorded = Since(start);
        peakKb = std::max(peakKb, ResidentKb());
        RunFor(50);
    }
    RunFor(50);
    std::printf(
        "%-11s   before, Qt's preview recording every page: %.2f s without an answer; resident "
        "%.1f MB before, %.1f MB at most, %.1f MB after it closed\n",
        source.name.c_str(), recorded, beforeStartKb / 1024.0, peakKb / 1024.0,
        ResidentKb() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    long previewRows = 100000;
    const Options options = ParseOptions(argc, argv, {{"--preview", &previewRows}});
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char name[] = "bench_window";
    char* qtArgv[] = {name, nullptr};
    CApplication app(qtArgc, qtArgv);
    std::printf("bench_window: sort, find and filter of %ld rows, print preview of %ld rows\n",
                options.rows, previewRows);
    for (const Source& source : Sources(dir, options.wanted)) {
        GenerateTable(source, options.rows);
        GenerateTable(source, previewRows, "bench_preview");
        CMODBC db;
        db.OpenEx(source.connect.c_str(), CDatabase::noOdbcDialog);
        const CTableName* pTable = ListedTable(db, "bench_rows");
        if (pTable == nullptr) {
            continue;
        }
        CDataPage page;
        ShowPage(page);
        page.Refresh(&db, db.OpenTable(*pTable));
        RunUntil([&] { return !page.IsListing(); });
        SortFigures(source, page);
        FindAndFilterFigures(source, page);
        PreviewFigures(source, page);
        std::fflush(stdout);
    }
    return 0;
}
