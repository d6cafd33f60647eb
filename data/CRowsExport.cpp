/*
 * Writes the rows a list shows to a CSV file the user picks. Ask settles which rows are meant and
 * turns them into row numbers of the store, so a later sort cannot change them, then takes the
 * path from the save dialog and hands both to Write. Write gives the store, the rows and the shown
 * columns to CCsvWriter, whose progress callback updates the dialog and says whether to go on.
 * However Write ends, the list's note tells the outcome, and failures and lost rows bring a
 * message box too.
 */
#include "data/CRowsExport.h"

#include <langinfo.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <cstring>

#include "data/CCsvWriter.h"
#include "data/CDataListing.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "db/CTableName.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

// One policy for every export: Write reads the delay as it sets up its progress dialog and
// afterUpdate at each update.
CRowsExport::CPolicy g_policy;

// A file name for the table's rows: its shown name without characters that
// cannot stand in a file name.
QString SuggestedFileName(const CTableName& table) {
    // Rows without a table are suggested as rows.csv; a table shown as sales/2024 becomes
    // sales_2024.csv.
    QString name = ToQ(table.IsEmpty() ? std::string("rows") : table.GetShown());
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) {
            c = u'_';
        }
    }
    return name + QStringLiteral(".csv");
}

}  // namespace

CRowsExport::CPolicy CRowsExport::SetPolicy(CPolicy policy) {
    // The new policy goes in and the old one comes out in one step, so a caller can put it back
    // afterwards.
    return std::exchange(g_policy, std::move(policy));
}

CRowsExport::CRowsExport(const CRowModel& model, const CRowListView& list, QWidget* pOwner,
                         CDataListing& note)
    : m_model(model), m_list(list), m_pOwner(pOwner), m_note(note) {}

// Leaving at a question or at the dialog returns before Write, so no file is touched and the note
// stays as it was.
void CRowsExport::Ask(const CTableName& table, bool bListing) {
    // The rows written are those the questions name: fixed when the user
    // answers, whatever is listed (or sorted) after.
    const int nRows = m_model.GetRowCount();
    // The highlighted ones, as stored rows: they stay the same rows whatever happens meanwhile.
    std::vector<std::uint32_t> selected;
    // A highlighted row at or beyond the count read above is left out, which keeps the selection
    // within the number the questions name.
    for (const int nRow : m_list.GetSelectedRows()) {
        if (nRow < nRows) {
            selected.push_back(static_cast<std::uint32_t>(m_model.GetStoreRow(nRow)));
        }
    }
    if (bListing &&
        !CMessageService::Confirm(
            FormatText("The rows are still being listed: %s so far. Export these %s rows? (When "
                       "the listing has ended, all rows can be exported.)",
                       {std::to_string(nRows), std::to_string(nRows)}),
            m_pOwner)) {
        return;
    }
    bool bSelection = false;
    // Asked only when the highlight is a real part of the rows: 3 of 10 brings the question, while
    // none or 10 of 10 exports everything without it.
    if (!selected.empty() && static_cast<int>(selected.size()) < nRows) {
        MessageRequest question;
        question.text =
            FormatText("Export only the %s highlighted rows? (No exports all %s rows listed.)",
                       {std::to_string(selected.size()), std::to_string(nRows)});
        question.title = "Export rows";
        question.buttons = MsgButtons::YesNoCancel;
        question.icon = MsgIcon::Question;
        const MsgResult answer = CMessageService::ShowBox(m_pOwner, question);
        if (answer == MsgResult::Cancel) {
            return;
        }
        // Cancel has left already, so what is not Yes here means all rows.
        bSelection = answer == MsgResult::Yes;
    }
    std::vector<std::uint32_t> rows;
    if (bSelection) {
        rows = std::move(selected);
    } else {
        rows.reserve(static_cast<std::size_t>(nRows));
        // Walks the rows by their place in the list, so the file follows the order and filter
        // shown, not the order of the store.
        for (int nRow = 0; nRow < nRows; ++nRow) {
            rows.push_back(static_cast<std::uint32_t>(m_model.GetStoreRow(nRow)));
        }
    }

    // The file comes from the save dialog only.
    QFileDialog dialog(m_pOwner != nullptr ? m_pOwner->window() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("Export rows"));
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    // A name typed without an extension gets .csv.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(SuggestedFileName(table));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    Write(FromQ(dialog.selectedFiles().constFirst()), rows);
}

// Needs row numbers of the store, not places in the list. It returns false for a cancel, for lost
// rows and for an error alike; the note and the boxes have told the user which by then.
bool CRowsExport::Write(const std::string& strPath, const std::vector<std::uint32_t>& rows) {
    const auto nTotal = static_cast<int>(rows.size());
    // Headings and cells are both taken by this one list of columns, so they line up in the file.
    const std::vector<int> columns = ShownColumns(m_list);
    std::vector<std::string> headings;
    for (const int nColumn : columns) {
        headings.push_back(FromQ(m_model.headerData(nColumn, Qt::Horizontal).toString()));
    }
    const std::string name = FromQ(QFileInfo(ToQ(strPath)).fileName());
    // Looked up before the writer starts, as the messages at the end must speak of the file that
    // was there beforehand.
    const bool bExisted = QFileInfo::exists(ToQ(strPath));
    const std::string kept = bExisted ? "; the file that was there is as it was." : ".";

    // Rows let go meanwhile (the page lists again) end the export before they are read.
    bool bRowsGone = false;
    const QMetaObject::Connection gone =
        QObject::connect(&m_model, &CRowModel::rowsForgotten, [&bRowsGone] { bRowsGone = true; });
    // The lambda holds a reference to the local bRowsGone, so the connection must be cut before
    // that goes. Declared after it, the guard is destroyed first, on every way out.
    const auto unwatch = qScopeGuard([&gone] { QObject::disconnect(gone); });

    QProgressDialog progress(QStringLiteral("Exporting rows..."), QStringLiteral("Cancel"), 0,
                             nTotal, m_pOwner != nullptr ? m_pOwner->window() : nullptr);
    progress.setWindowTitle(QStringLiteral("Export rows"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(static_cast<int>(g_policy.delay.count()));
    // By default the dialog resets and hides itself once the value reaches the maximum; with both
    // off it stays under Write's control until the function returns.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const CWaitCursor wait;

    CCsvWriter writer(strPath);
    // The store holds the locale's encoding: UTF-8 here, else each text is converted.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        writer.SetToUtf8([](std::string_view text) {
            const QByteArray bytes = ToQ(text).toUtf8();
            return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
    }
    // For a window-modal dialog setValue also handles waiting events, so a press of Cancel or the
    // rowsForgotten signal can arrive inside it. Both are therefore read last, and a Cancel
    // pressed by afterUpdate counts in the same round.
    writer.SetProgress([&](std::size_t nWritten) {
        progress.setValue(static_cast<int>(nWritten));
        progress.setLabelText(ToQ(FormatText("Exporting rows: %s of %s written.",
                                             {std::to_string(nWritten), std::to_string(nTotal)})));
        if (g_policy.afterUpdate) {
            g_policy.afterUpdate(progress);
        }
        return !progress.wasCanceled() && !bRowsGone;
    });
    if (writer.Write(headings, m_model.GetStore(), rows, columns, &m_model.GetEdits())) {
        progress.setValue(nTotal);
        m_note.SetStatus(
            FormatText("%s exported to %s.",
                       {std::to_string(nTotal) + (nTotal == 1 ? " row" : " rows"), name}));
        return true;
    }
    // Tested before WasCancelled: the callback returns false for lost rows and for Cancel alike,
    // so the writer cannot tell them apart.
    if (bRowsGone) {
        m_note.SetStatus("Export stopped; no file was written.");
        CMessageService::ShowPlain(
            "The export stopped: the rows were listed again while they were written. No file "
            "was written" +
                kept,
            m_pOwner);
    } else if (writer.WasCancelled()) {
        // A cancel was the user's own wish, so the note alone says it, without a message box.
        m_note.SetStatus("Export cancelled; no file was written.");
    } else {
        m_note.SetStatus("Export failed: " + writer.GetError() + ".");
        CMessageService::ShowError(FormatText("The rows could not be written to %s:\n%s\nNo "
                                              "file was written%s",
                                              {strPath, writer.GetError(), kept}),
                                   m_pOwner);
    }
    return false;
}

}  // namespace kestrel
