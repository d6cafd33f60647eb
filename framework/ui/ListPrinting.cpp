/*
 * Prints a table view's rows in two passes, layout and then pages, on the window's own thread.
 * Between slices of work the update step moves the progress and lets Qt handle events, and only
 * there can a Cancel or a change of the model come in, so both are checked right after it. A
 * change during layout starts the layout over, while one during printing aborts the job. For PDF
 * output the printer is pointed at a temporary file, which replaces the target only after the
 * finished document has passed a check of its end.
 */
#include "framework/ui/ListPrinting.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTableView>
#include <optional>
#include <vector>

#include "framework/file/CAtomicFile.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// PrintList reads the delay once, when it sets up its dialog, and looks up the callback again at
// each update.
CPrintProgressPolicy g_policy;

// Lets the window answer between two slices. Until the progress shows (and
// with it, as a modal dialog, keeps the user's input from the window), input
// waits: nothing the user does meanwhile changes the list being printed.
void Answer(const QProgressDialog& progress) {
    QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
}

QString Number(int n) {
    return QLocale().toString(n);
}

// True when a PDF file ends as a whole one does (a full disk cuts it short).
bool EndsAsPdf(const std::string& path) {
    QFile file(ToQ(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) {
        return false;
    }
    // Only the last 64 bytes are read, since the end marker stands at the tail. For a file of 40
    // bytes the offset would be -24, so it is held at 0.
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

}  // namespace

CPrintProgressPolicy SetPrintProgressPolicy(CPrintProgressPolicy policy) {
    // The old policy comes back to the caller, who can restore it by passing it in again.
    return std::exchange(g_policy, std::move(policy));
}

bool PrintList(const QTableView& view, const CListPrinter::CHeader& header, QPrinter& printer,
               QWidget* pOwner) {
    // Rows listed again, sorted or gone while the pages are made.
    bool bChanged = false;
    // The connections have no context object that would end them, so they are kept here to be cut
    // by hand.
    std::vector<QMetaObject::Connection> watch;
    if (const QAbstractItemModel* pModel = view.model()) {
        const auto changed = [&bChanged] { bChanged = true; };
        watch.push_back(
            QObject::connect(pModel, &QAbstractItemModel::modelAboutToBeReset, changed));
        watch.push_back(
            QObject::connect(pModel, &QAbstractItemModel::layoutAboutToBeChanged, changed));
        watch.push_back(
            QObject::connect(pModel, &QAbstractItemModel::rowsAboutToBeRemoved, changed));
        watch.push_back(
            QObject::connect(pModel, &QAbstractItemModel::columnsAboutToBeInserted, changed));
        watch.push_back(
            QObject::connect(pModel, &QAbstractItemModel::columnsAboutToBeRemoved, changed));
    }
    // The slots write to bChanged, a local of this call. Without this guard, which runs on every
    // way out, a later change of the model would write to a variable that is gone.
    const auto unwatch = qScopeGuard([&watch] {
        for (const QMetaObject::Connection& c : watch) {
            QObject::disconnect(c);
        }
    });

    QProgressDialog progress(QStringLiteral("Laying out pages..."), QStringLiteral("Cancel"), 0, 1,
                             pOwner);
    progress.setWindowTitle(QStringLiteral("Print"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(g_policy.delay.count()));
    // Left on, these two would reset and hide the dialog as soon as the value reached the maximum,
    // though the same dialog serves both layout and printing.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const auto update = [&](int nValue, const QString& text) {
        progress.setValue(nValue);
        progress.setLabelText(text);
        // The callback runs before the events are handled, and callers test wasCanceled after the
        // update, so a Cancel pressed in the callback takes effect at once.
        if (g_policy.afterUpdate) {
            g_policy.afterUpdate(progress);
        }
        Answer(progress);
    };
    const CWaitCursor wait;

    CListPrinter pages(view, header);
    pages.BeginLayout(printer);
    // An empty list has 0 rows, and a range from 0 to 0 would turn the bar into a busy indicator.
    progress.setMaximum(std::max(pages.GetRowCount(), 1));
    // LayoutRows returns false while rows remain. A list that fits into one slice never enters the
    // body and shows no layout progress.
    while (!pages.LayoutRows(kPrintSlice)) {
        update(pages.GetRowsLaidOut(),
               QStringLiteral("Laying out pages: %1 of %2 rows")
                   .arg(Number(pages.GetRowsLaidOut()), Number(pages.GetRowCount())));
        if (progress.wasCanceled()) {
            return false;
        }
        if (bChanged) {
            // Laid out again from the top, as the list is now.
            bChanged = false;
            pages.BeginLayout(printer);
            progress.setMaximum(std::max(pages.GetRowCount(), 1));
        }
    }

    // Printed to a file: the file is replaced whole or not at all. The pages
    // go to a temporary file beside it, which takes its place at the end.
    std::optional<CAtomicFile> file;
    const QString target = printer.outputFileName();
    // The name may be switched to the temporary file below, so the caller's name is put back on
    // every way out. The painter is declared later and therefore destroyed first, before the name
    // changes back.
    const auto restore = qScopeGuard([&] { printer.setOutputFileName(target); });
    // When this does not hold, file stays empty, and the later tests of it take the path for a
    // printer.
    if (!target.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat) {
        file.emplace(FromQ(target));
        if (!file->Open()) {
            CMessageService::ShowError(FormatText("The pages could not be written to %s:\n%s",
                                                  {file->GetPath(), file->GetError()}));
            return false;
        }
        printer.setOutputFileName(ToQ(file->GetTemporaryPath()));
    }

    // What the user is told when the printer (or the file) takes no more.
    const auto failed = [&file](const char* lpszPrinter) {
        CMessageService::ShowError(
            file ? FormatText("The pages could not be written to %s whole (is the disk full?). No "
                              "file was written; a file that was there is as it was.",
                              {file->GetPath()})
                 : std::string(lpszPrinter));
        return false;
    };
    QPainter painter;
    if (!painter.begin(&printer)) {
        return failed("Failed to start printing.");
    }
    const int nPages = pages.GetPageCount();
    progress.setMaximum(nPages);
    QElapsedTimer slice;
    slice.start();
    for (int nPage = 0; nPage < nPages; ++nPage) {
        // Beginning the painter already opens the first page, so a new one is asked for only from
        // the second on. Asking at page 0 would put a blank sheet in front.
        if (nPage > 0 && !printer.newPage()) {
            printer.abort();
            return failed("Printing failed: the printer took no further page.");
        }
        pages.PrintPage(painter, nPage);
        // Updates go by time, not by page: at 4 ms a page the first comes after the fourth page,
        // at 16 ms. The last page gets one in any case, so the bar reaches its end and a late
        // Cancel or change is still noticed.
        if (slice.elapsed() >= kPrintSlice.count() || nPage + 1 == nPages) {
            slice.restart();
            update(nPage + 1,
                   QStringLiteral("Printing page %1 of %2").arg(Number(nPage + 1), Number(nPages)));
        }
        if (progress.wasCanceled()) {
            printer.abort();
            return false;
        }
        // Pages already handed over come from the earlier layout, so starting over as in the first
        // pass would mix old and new rows.
        if (bChanged) {
            printer.abort();
            CMessageService::ShowError(
                "Printing stopped: the list changed while it was printed (its rows were "
                "listed again or sorted). Print it again to have it as it is now.");
            return false;
        }
    }
    // The order matters: end() finishes the document, and only then can the temporary file's tail
    // hold the end marker.
    if (!painter.end() || (file && !EndsAsPdf(file->GetTemporaryPath()))) {
        return failed("Printing failed.");
    }
    if (file) {
        // The target is first touched here, so each earlier return leaves an existing file as it
        // was.
        if (!file->Commit()) {
            CMessageService::ShowError(
                FormatText("The pages could not be written to %s:\n%s\nNo "
                           "file was written; a file that was there is "
                           "as it was.",
                           {file->GetPath(), file->GetError()}));
            return false;
        }
    }
    return true;
}

}  // namespace kestrel
