/*
 * Shows one row result of a statement: a note above a list, both fed through m_listing, which ties
 * the model, the list and the note together. SetColumns comes first, then AppendRows for each
 * batch, then Finish. Finish opens the way to sorting, which OnSortColumn starts on the model and
 * completes in a callback that puts the note back and emits sortEnded.
 */
#include "sql/CSqlResultGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include "data/CRowsExport.h"
#include "db/CTableName.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"

namespace kestrel {

CSqlResultGrid::CSqlResultGrid(std::string strWhat, int nLine, QWidget* pParent)
    : QWidget(pParent),
      m_strWhat(std::move(strWhat)),
      m_nLine(nLine),
      m_listing(m_model, m_list, m_note, m_stop) {
    m_list.SetRowModel(&m_model);
    // Plain text, because a label left to itself may take text with angle brackets for markup.
    m_note.setTextFormat(Qt::PlainText);
    m_note.setFocusPolicy(Qt::NoFocus);
    m_stop.hide();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 4, 0, 0);
    pLayout->setSpacing(4);
    // The layout makes this widget the parent of the note and the list, though they are members.
    // They are destroyed before the QWidget base, so it finds no such children left to delete.
    pLayout->addWidget(&m_note);
    pLayout->addWidget(&m_list, 1);

    QHeaderView* pHeadings = m_list.horizontalHeader();
    pHeadings->setSectionsClickable(true);
    pHeadings->setSortIndicatorShown(false);
    Connect(pHeadings, &QHeaderView::sectionClicked, this,
            [this](int nColumn) { OnSortColumn(nColumn); });
    AddCopyCommands(m_list);
    auto* pSeparator = new QAction(&m_list);
    pSeparator->setSeparator(true);
    m_list.addAction(pSeparator);
    auto* pExport = new QAction(QStringLiteral("&Export rows..."), &m_list);
    Connect(
        pExport, &QAction::triggered, this, [this] { OnExportRows(); }, HandlerKind::Command);
    m_list.addAction(pExport);
}

CSqlResultGrid::~CSqlResultGrid() {
    // A sort's completion uses this grid and its members, so the sort is cancelled while they all
    // still exist.
    m_model.CancelSort();
}

void CSqlResultGrid::SetColumns(const std::vector<CODBCFieldInfo>& columns) {
    m_listing.SetColumns(columns);
    m_listing.SetStatus("Listing... 0 rows");
}

void CSqlResultGrid::AppendRows(const CRowBatch& batch) {
    m_listing.AppendRows(batch);
    m_listing.SetStatus("Listing... " + std::to_string(m_model.GetRowCount()) + " rows");
}

void CSqlResultGrid::Finish(const std::string& note) {
    // From here on OnSortColumn accepts clicks. Finish may be called again to replace the note, as
    // CSqlResultsPane does to add the time.
    m_bFinished = true;
    m_listing.FitToWidest();
    m_listing.SetStatus(note);
}

std::string CSqlResultGrid::GetNote() const {
    return m_listing.GetStatus();
}

void CSqlResultGrid::OnExportRows() {
    if (m_model.columnCount() == 0) {
        CMessageService::ShowPlain("There are no rows to export.", this);
        return;
    }
    // The file's name is suggested from the first table the statement names, else "rows".
    CRowsExport(m_model, m_list, this, m_listing).Ask(CTableName(), !m_bFinished);
}

void CSqlResultGrid::OnSortColumn(int nColumn) {
    if (!m_bFinished || nColumn < 0 || nColumn >= m_model.columnCount()) {
        return;  // the rows are sorted once they have all arrived
    }
    // The first click on a column sorts ascending, the second descending, the third ascending
    // again. Another column starts ascending.
    const bool bDescending = nColumn == m_nSortColumn && !m_bSortDescending;
    const auto before = m_listing.SaveStatus();
    m_listing.SetStatus("Sorting " + std::to_string(m_model.GetRowCount()) + " rows...");
    m_model.StartSort(nColumn, bDescending, [this, nColumn, bDescending, before](bool bSorted) {
        m_listing.RestoreStatus(before);
        if (bSorted) {
            // The column and direction are kept on success alone, so after a failed sort the next
            // click tries the same direction again.
            m_nSortColumn = nColumn;
            m_bSortDescending = bDescending;
            QHeaderView* pHeadings = m_list.horizontalHeader();
            pHeadings->setSortIndicatorShown(true);
            pHeadings->setSortIndicator(nColumn,
                                        bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        } else {
            CMessageService::ShowPlain(
                "The rows could not be sorted: there is not enough memory for it.", this);
        }
        emit sortEnded();
    });
}

}  // namespace kestrel
