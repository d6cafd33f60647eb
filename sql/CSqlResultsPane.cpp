/*
 * Turns the events of a run into tabs and lines of Messages. For a statement the calls go
 * BeginStatement, then AddResult, AppendRows and EndResult for its results, then EndStatement. Two
 * pieces of state carry over between these calls: m_pGrid, the grid that takes the arriving rows,
 * and m_nStatementRow, the Messages line that later gets the time. Results without rows skip the
 * grid and leave just their line.
 */
#include "sql/CSqlResultsPane.h"

#include <QHeaderView>

#include "data/CListing.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "sql/CSqlResultGrid.h"
#include "sql/SqlText.h"

namespace kestrel {

namespace {

// The result last, where the list has room for the driver's words.
enum EMessageColumn { kLine, kStatement, kTime, kResult };

// Gives "1 row" for 1, and "0 rows" or "3 rows" otherwise.
std::string RowsText(long long nRows) {
    return std::to_string(nRows) + (nRows == 1 ? " row" : " rows");
}

std::string MessageText(const CDiagRecord& record) {
    return record.m_strSQLState.empty() ? record.m_strMessage
                                        : record.m_strSQLState + ": " + record.m_strMessage;
}

// The first keyword alone decides whether a count is shown. For a CREATE, say, EndResult ignores
// the count and writes "Done".
bool CountsRows(const std::string& statement) {
    const std::string word = FirstKeyword(statement);
    return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE" ||
           word == "REPLACE" || word == "UPSERT";
}

}  // namespace

CSqlResultsPane::CSqlResultsPane(QWidget* pHistoryTab, QWidget* pParent)
    : QTabWidget(pParent), m_pHistoryTab(pHistoryTab) {
    // The Messages list: a line for each result and each of the driver's messages.
    m_pMessages = new CListCtrl;
    m_pMessages->setObjectName(QStringLiteral("kestrelSqlMessages"));
    m_pMessages->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    m_pMessages->InsertColumn(kLine, "Line", CListCtrl::ColumnFormat::Right, 40);
    m_pMessages->InsertColumn(kStatement, "Statement", CListCtrl::ColumnFormat::Left, 320);
    m_pMessages->InsertColumn(kTime, "Time", CListCtrl::ColumnFormat::Right, 70);
    m_pMessages->InsertColumn(kResult, "Result", CListCtrl::ColumnFormat::Left, 420);
    m_pMessages->setWordWrap(false);
    m_pMessages->horizontalHeader()->setStretchLastSection(true);
    AddCopyCommands(*m_pMessages);

    setDocumentMode(true);
    addTab(m_pMessages, QStringLiteral("Messages"));
    // History is added last, and AddResult looks up its index to put new results in front of it.
    addTab(m_pHistoryTab, QStringLiteral("History"));
}

void CSqlResultsPane::Clear() {
    // Forgotten before the tabs are deleted, so that a batch that still arrives cannot reach a
    // deleted grid.
    m_pGrid = nullptr;
    m_nGrids = 0;
    // Backwards, since removing a tab moves the ones after it down by one.
    for (int i = count() - 1; i >= 0; --i) {
        QWidget* pTab = widget(i);
        if (pTab != m_pMessages && pTab != m_pHistoryTab) {
            removeTab(i);
            // removeTab takes the page out of the tabs but does not delete it.
            delete pTab;
        }
    }
    m_pMessages->DeleteAllItems();
    setCurrentWidget(m_pMessages);
}

int CSqlResultsPane::AddMessage(const CSqlStatement* pStatement, const std::string& result,
                                bool bError) {
    const int nRow = m_pMessages->InsertItem(m_pMessages->GetItemCount(), "");
    // Without a statement the Line and Statement cells stay empty.
    if (pStatement != nullptr) {
        m_pMessages->SetItemText(nRow, kLine, std::to_string(pStatement->nLine));
        m_pMessages->SetItemText(nRow, kStatement, OneLine(pStatement->strText));
    }
    m_pMessages->SetItemText(nRow, kResult, OneLine(result));
    if (QTableWidgetItem* pItem = m_pMessages->item(nRow, kResult)) {
        // The cell holds the text made into one line; the tooltip keeps it as it came.
        pItem->setToolTip(ToQ(result));
        if (bError) {
            pItem->setForeground(QColor(0xd0, 0x30, 0x30));
        }
    }
    return nRow;
}

void CSqlResultsPane::ShowMessages() {
    setCurrentWidget(m_pMessages);
    m_pMessages->scrollToBottom();
}

CSqlResultGrid* CSqlResultsPane::AddResult(const CSqlStatement* pStatement, int nStatement,
                                           const std::vector<CODBCFieldInfo>& columns) {
    auto* pGrid = new CSqlResultGrid(pStatement != nullptr ? pStatement->strText : "",
                                     pStatement != nullptr ? pStatement->nLine : 0);
    pGrid->SetColumns(columns);
    pGrid->SetStatementIndex(nStatement);
    ++m_nGrids;
    // With Messages at 0 and History at 1, the first result takes index 1 and moves History to 2;
    // the second then takes 2.
    const int nTab = indexOf(m_pHistoryTab);
    insertTab(nTab, pGrid, QStringLiteral("Result %1").arg(m_nGrids));
    setTabToolTip(nTab, ToQ(OneLine(pGrid->GetStatement())));
    // Later results open behind the tab in view, so a run of many statements does not keep
    // switching it.
    if (m_nGrids == 1) {
        setCurrentIndex(nTab);
    }
    m_pGrid = pGrid;
    return pGrid;
}

void CSqlResultsPane::AppendRows(const CRowBatch& batch) {
    if (m_pGrid != nullptr) {
        m_pGrid->AppendRows(batch);
    }
}

void CSqlResultsPane::EndResult(const CSqlStatement* pStatement, const CSqlRun::CEvent& event) {
    std::string result;
    if (event.bRowResult) {
        result = RowsText(event.nRows);
        // Tested before bStopped, because CSqlRun sets both flags when the budget ends a result.
        // The budget is in bytes, and the shift by 20 makes it MB: 536870912 gives 512.
        if (event.bBudget) {
            result += FormatText(
                " (stopped: the rows reached the memory a listing may take, %s MB, the "
                "setting Data/MemoryBudgetMB)",
                {std::to_string(CListing::GetMemoryBudget() >> 20)});
        } else if (event.bStopped) {
            // A result stopped at 300 rows reads "Stopped after 300 rows".
            result = "Stopped after " + result;
        }
        if (m_pGrid != nullptr) {
            m_pGrid->Finish(result);
        }
        // Rows go to no grid until AddResult sets the next one.
        m_pGrid = nullptr;
    } else if (pStatement != nullptr && CountsRows(pStatement->strText)) {
        // CSqlRun hands on -1 when the driver's row count cannot be had.
        result = event.nRows < 0 ? std::string("Done (the driver does not tell the rows)")
                                 : std::to_string(event.nRows) +
                                       (event.nRows == 1 ? " row affected" : " rows affected");
    } else {
        result = "Done";
    }
    // Makes this line the statement's. With several results the last one wins, so EndStatement
    // writes the time there. The driver's messages below go through AddMessage and leave
    // m_nStatementRow alone.
    AddStatementResult(pStatement, result, false);
    for (const CDiagRecord& message : event.messages) {
        AddMessage(pStatement, "Message: " + MessageText(message), false);
    }
}

std::string CSqlResultsPane::GetStatementResult() const {
    return m_nStatementRow >= 0 ? m_pMessages->GetItemText(m_nStatementRow, kResult)
                                : std::string("Done");
}

void CSqlResultsPane::EndStatement(int nStatement, std::chrono::microseconds duration) {
    // No line exists when the statement ended before any result or error was written for it.
    if (m_nStatementRow >= 0) {
        m_pMessages->SetItemText(m_nStatementRow, kTime, Took(duration));
    }
    // A statement can have several grids, and they all get the whole statement's time. It is
    // appended to the note, so a second call for the same statement would add it twice.
    for (CSqlResultGrid* pGrid : GetResults()) {
        if (pGrid->GetStatementIndex() == nStatement && pGrid->IsFinished()) {
            pGrid->Finish(pGrid->GetNote() + ", " + Took(duration));
        }
    }
}

std::vector<CSqlResultGrid*> CSqlResultsPane::GetResults() const {
    std::vector<CSqlResultGrid*> grids;
    for (int i = 0; i < count(); ++i) {
        // The cast gives null for Messages and History, which leaves the grids in tab order.
        if (auto* pGrid = qobject_cast<CSqlResultGrid*>(widget(i))) {
            grids.push_back(pGrid);
        }
    }
    return grids;
}

CSqlResultGrid* CSqlResultsPane::CurrentResult() const {
    // Null while Messages or History is in view.
    return qobject_cast<CSqlResultGrid*>(currentWidget());
}

}  // namespace kestrel
