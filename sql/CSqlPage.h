#pragma once
// The "SQL" page: an editor for SQL above the results of what it ran
// (CSqlResultsPane), with a history of every statement run (CSqlHistoryTab,
// the pane's last tab); the page itself runs the statements and ends the
// transaction. It works on a connection of its own to the view's data source
// (opened on first use with the first connection's completed connect string,
// so no login is asked again), whose worker runs the statements in the
// background: a long statement here does not hold the Data page's listing,
// nor the reverse, and the window keeps answering.
//
// Run runs the selection, or the whole script; Run statement the statement
// at the cursor. Each statement's results show under the editor: rows in a
// grid of their own (CSqlResultGrid) as they arrive, rows affected and the
// driver's messages in the Messages list, each with the time it took. An
// error stops the script and names the statement and its line; the results
// before it stay. Stop cancels the statement that runs and the rest.
//
// Statements run with automatic commit unless Transaction is on: then they
// run in a transaction that Commit or Rollback ends ("Transaction open"
// shows meanwhile); leaving the data source asks first (AskEndTransaction).
// After CREATE, DROP or ALTER the page says so (schemaChanged), so the view
// reads the table list again.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/CTableName.h"
#include "framework/odbc/CDatabase.h"
#include "framework/ui/CFormWindow.h"
#include "sql/CSqlHistoryTab.h"
#include "sql/CSqlResultsPane.h"
#include "sql/CSqlRun.h"
#include "sql/SqlScript.h"

class QSplitter;
class QTableView;

namespace kestrel {

class CListCtrl;
class CSqlCompletion;
class CSqlEditor;
class CSqlResultGrid;

class CSqlPage : public CFormWindow {
    Q_OBJECT

public:
    CSqlPage();
    ~CSqlPage() override;

    // The data source the page works on (its connection is made when first
    // needed) and its name, for the history. nullptr: none.
    void SetDataSource(const CDatabase* pMain, std::string strName);
    // The tables listed, whose names (and columns, once the page's connection
    // is open) completion offers.
    void SetTables(std::vector<CTableName> tables);
    // Before the data source goes or the window closes: a script that runs is
    // stopped, and a transaction open asks Commit (Yes), Rollback (No) or
    // Cancel. False when the user cancelled (or the end failed): nothing changes.
    bool AskEndTransaction();
    // Lets the page's connection go and forgets the data source (the results stay).
    void Forget();

    void OnRun();
    void OnRunStatement();
    void OnStop();
    void OnCommit();
    void OnRollback();
    void OnTransactionToggled(bool bOn);
    // The highlighted history entry's statement into the editor.
    void OnOpenHistoryEntry() { m_pHistoryTab->OnOpenEntry(); }
    void OnClearHistory() { m_pHistoryTab->OnClear(); }
    void OnExportRows();

    bool IsRunning() const { return static_cast<bool>(m_pRun); }
    bool IsTransactionOpen() const { return m_bTransactionOpen; }
    bool IsConnected() const { return m_db.IsOpen(); }
    const CDatabase& GetConnection() const { return m_db; }

    // The document's text: the editor's, and whether it changed since it
    // was last read or written.
    std::string GetText() const;
    void SetText(const std::string& text);
    bool IsModified() const;
    void SetModified(bool bModified);

    CSqlEditor& GetEditor() { return *m_pEditor; }
    QTabWidget& GetResultTabs() { return *m_pResults; }
    // The title of the result tab shown ("Messages", "Result 2", "History").
    QString CurrentResultTitle() const { return m_pResults->tabText(m_pResults->currentIndex()); }
    CListCtrl& GetMessages() { return m_pResults->GetMessages(); }
    CListCtrl& GetHistoryList() { return m_pHistoryTab->GetList(); }
    QLineEdit& GetHistorySearch() { return m_pHistoryTab->GetSearch(); }
    QCheckBox& GetTransactionSwitch() { return m_transaction; }
    QLabel& GetTransactionMark() { return m_transactionMark; }
    const CSqlHistory& GetHistory() const { return m_pHistoryTab->GetHistory(); }
    // The row results of the last run, in order.
    std::vector<CSqlResultGrid*> GetResults() const { return m_pResults->GetResults(); }
    // What the status line says ("3 statements run in 12 ms").
    std::string GetStatus() const;
    // The list shown (a row result, the messages or the history), for print.
    const QTableView& CurrentList() const;
    // The row result shown, if any.
    CSqlResultGrid* CurrentResult() const { return m_pResults->CurrentResult(); }

    // The history file in the user's data folder.
    static std::string HistoryPath() { return CSqlHistoryTab::HistoryPath(); }

    void AddCommandState(CCommandState& state) const override;
    void UpdateCommands(const CCommandState& state) override;

signals:
    // CREATE, DROP or ALTER ran: the statements, for whoever lists the tables.
    void schemaChanged(QStringList statements);
    // A run ended (its last statement, an error, Stop).
    void runEnded();

private:
    struct CRunInfo {
        std::vector<CSqlStatement> statements;
        std::chrono::steady_clock::time_point start;
        QStringList schemaChanges;
        int nFailed = -1;  // the statement that failed
        bool bManual = false;
    };

    // Runs statements of the editor's text; nLineBase: lines before them.
    void RunStatements(std::vector<CSqlStatement> statements);
    // Opens the page's connection when it is not open; false (said) when it cannot be.
    bool EnsureConnection();
    void OnEvent(std::uint64_t nRun, const CSqlRun::CEvent& event);
    void EndRun(bool bStopped);
    // Stop had no answer: the page is usable; the run ends on the worker later.
    void AbandonRun();
    void SetStatus(const std::string& text);
    void ShowTransactionMark();

    const CDatabase* m_pMain = nullptr;
    std::string m_strSource;
    CDatabase m_db;  // the page's own connection
    CSqlDialect m_dialect;

    CSqlEditor* m_pEditor = nullptr;
    CSqlCompletion* m_pCompletion = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QPushButton m_run;
    QPushButton m_runStatement;
    QPushButton m_stop;
    QCheckBox m_transaction;
    QPushButton m_commit;
    QPushButton m_rollback;
    QLabel m_transactionMark;
    QLabel m_status;
    CSqlHistoryTab* m_pHistoryTab = nullptr;
    CSqlResultsPane* m_pResults = nullptr;

    std::shared_ptr<CSqlRun> m_pRun;  // while a run runs
    std::uint64_t m_nRun = 0;
    CRunInfo m_info;
    bool m_bTransactionOpen = false;
    bool m_bColumnsToRead = false;  // a new connection: completion reads its columns
};

}  // namespace kestrel
