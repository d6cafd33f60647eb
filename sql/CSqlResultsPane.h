#pragma once
// The lower half of the SQL page: the Messages list, a tab for each row
// result of the last run (CSqlResultGrid), and the History tab last. It
// shows what a run hands on: a grid for each row result, filled as the rows
// arrive; a line in Messages for each result (rows, rows affected, "Done")
// and each of the driver's messages; the time each statement took.

#include <QTabWidget>
#include <chrono>
#include <string>
#include <vector>

#include "framework/odbc/CODBCFieldInfo.h"
#include "sql/CSqlRun.h"
#include "sql/SqlScript.h"

namespace kestrel {

class CListCtrl;
class CSqlResultGrid;

class CSqlResultsPane : public QTabWidget {
    Q_OBJECT

public:
    // pHistoryTab: the last tab, which stays; the results go before it.
    explicit CSqlResultsPane(QWidget* pHistoryTab, QWidget* pParent = nullptr);

    // Drops the row results and empties Messages, which then shows.
    void Clear();
    // A line of the Messages list of the statement (nullptr: of none);
    // returns its row.
    int AddMessage(const CSqlStatement* pStatement, const std::string& result, bool bError);
    // Messages shown, at its last line.
    void ShowMessages();

    // A statement of the run starts: it has no line in Messages yet.
    void BeginStatement() { m_nStatementRow = -1; }
    // A row result of statement nStatement: a tab of its own, which receives
    // the rows that follow (the first one is shown).
    CSqlResultGrid* AddResult(const CSqlStatement* pStatement, int nStatement,
                              const std::vector<CODBCFieldInfo>& columns);
    void AppendRows(const CRowBatch& batch);
    // A result ended: its grid says so, and Messages has its line (the
    // statement's) and one for each of the driver's messages.
    void EndResult(const CSqlStatement* pStatement, const CSqlRun::CEvent& event);
    // The statement's line in Messages says result (its error, "Cancelled").
    void AddStatementResult(const CSqlStatement* pStatement, const std::string& result,
                            bool bError) {
        m_nStatementRow = AddMessage(pStatement, result, bError);
    }
    // What the statement's line says; "Done" when it has none.
    std::string GetStatementResult() const;
    // Statement nStatement ended: its line and its row results say how long it took.
    void EndStatement(int nStatement, std::chrono::microseconds duration);
    // The rows that still come go to no grid (the run ended or was let go).
    void StopReceiving() { m_pGrid = nullptr; }

    CListCtrl& GetMessages() { return *m_pMessages; }
    const CListCtrl& GetMessages() const { return *m_pMessages; }
    // The row results, in order.
    std::vector<CSqlResultGrid*> GetResults() const;
    // The row result shown, if any.
    CSqlResultGrid* CurrentResult() const;

private:
    QWidget* m_pHistoryTab;
    CListCtrl* m_pMessages = nullptr;
    CSqlResultGrid* m_pGrid = nullptr;  // the result receiving rows
    int m_nGrids = 0;
    int m_nStatementRow = -1;  // the Messages row of the statement that runs
};

}  // namespace kestrel
