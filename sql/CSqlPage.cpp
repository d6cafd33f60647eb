/*
 * Splits the editor's text into statements, hands them to a CSqlRun on the page's own connection
 * in the background, and shows what comes back. OnRun and OnRunStatement both lead to
 * RunStatements, which opens the connection if needed, numbers the run and posts it; its events
 * come back through a queued call to OnEvent, and EndRun closes a run that ended or was abandoned.
 * m_pRun marks a run as going: RunStatements sets it, EndRun and Forget clear it, and meanwhile a
 * new run, Commit and Rollback return without effect. SetDataSource has to come first, because
 * nothing runs while m_pMain is null.
 */
#include "sql/CSqlPage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <utility>

#include "data/BackgroundStop.h"
#include "data/CRowListView.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/QueuedCall.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlCompletion.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlResultGrid.h"
#include "sql/SqlText.h"

namespace kestrel {

CSqlPage::CSqlPage() : CFormWindow(IDD_SQL_PAGE) {
    m_pEditor = new CSqlEditor(this);
    m_run.setText(QStringLiteral("&Run"));
    m_run.setToolTip(QStringLiteral("Run the selection, or the whole script (Ctrl+Shift+Enter)"));
    m_runStatement.setText(QStringLiteral("Run &statement"));
    m_runStatement.setToolTip(QStringLiteral("Run the statement at the cursor (Ctrl+Enter)"));
    m_stop.setText(QStringLiteral("Sto&p"));
    m_stop.setToolTip(QStringLiteral("Cancel the statement that runs and the rest of the script"));
    m_transaction.setText(QStringLiteral("Tr&ansaction"));
    m_transaction.setToolTip(
        QStringLiteral("Run the statements in a transaction that Commit or Rollback ends"));
    m_commit.setText(QStringLiteral("Co&mmit"));
    m_rollback.setText(QStringLiteral("Roll&back"));
    m_transactionMark.setText(QStringLiteral("Transaction open"));
    m_transactionMark.setObjectName(QStringLiteral("kestrelTransactionMark"));
    {
        QFont bold = m_transactionMark.font();
        bold.setBold(true);
        m_transactionMark.setFont(bold);
        QPalette palette = m_transactionMark.palette();
        palette.setColor(QPalette::WindowText, QColor(0xd0, 0x70, 0x00));
        m_transactionMark.setPalette(palette);
    }
    m_transactionMark.hide();
    // Access keys of their own: the view's controls above take o, t, c, d and e.
    m_status.setTextFormat(Qt::PlainText);
    m_status.setFocusPolicy(Qt::NoFocus);

    // The commands above the editor; what happens, and the open transaction, below the results.
    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(6);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{&m_run, &m_runStatement, &m_stop}) {
        pButtons->addWidget(pWidget);
    }
    pButtons->addStretch(1);
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{&m_transaction, &m_commit, &m_rollback}) {
        pButtons->addWidget(pWidget);
    }
    auto* pStatusRow = new QHBoxLayout;
    pStatusRow->addWidget(&m_status, 1);
    pStatusRow->addWidget(&m_transactionMark);

    // The editor must exist by now, since the completion and the history tab both take a reference
    // to it; the results pane in turn takes the finished history tab.
    m_pCompletion = new CSqlCompletion(*m_pEditor, m_db, this);
    // The results and messages, the history last.
    m_pHistoryTab = new CSqlHistoryTab(*m_pEditor);
    m_pResults = new CSqlResultsPane(m_pHistoryTab);

    m_pSplitter = new QSplitter(Qt::Vertical);
    m_pSplitter->addWidget(m_pEditor);
    m_pSplitter->addWidget(m_pResults);
    // Equal factors share extra height evenly between editor and results, and neither can be
    // dragged down to nothing.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setChildrenCollapsible(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(8, 8, 8, 8);
    pLayout->setSpacing(6);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pSplitter, 1);
    pLayout->addLayout(pStatusRow);

    Connect(&m_run, &QPushButton::clicked, this, [this] { OnRun(); });
    Connect(&m_runStatement, &QPushButton::clicked, this, [this] { OnRunStatement(); });
    Connect(&m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
    Connect(&m_commit, &QPushButton::clicked, this, [this] { OnCommit(); });
    Connect(&m_rollback, &QPushButton::clicked, this, [this] { OnRollback(); });
    Connect(&m_transaction, &QCheckBox::toggled, this,
            [this](bool bOn) { OnTransactionToggled(bOn); });
    Connect(
        m_pEditor, &CSqlEditor::runStatementRequested, this, [this] { OnRunStatement(); },
        HandlerKind::Command);
    Connect(
        m_pEditor, &CSqlEditor::runScriptRequested, this, [this] { OnRun(); },
        HandlerKind::Command);
    // The tab shown decides CurrentResult(), which AddCommandState reports as bSqlRows, so
    // changing tabs can enable or disable commands.
    Connect(m_pResults, &QTabWidget::currentChanged, this, [this] { CommandsChanged(); });
    Connect(
        m_pCompletion, &CSqlCompletion::columnsRead, this,
        [this] {
            // The column names are read over the page's connection too. While a run is on, the
            // call is left to EndRun, which makes it when the run is over.
            if (!IsRunning()) {
                m_db.BackgroundWorkEnded();
            }
        },
        HandlerKind::Other);
}

// The posted work holds its own shared pointer to the run, so the run object can outlive the page.
// It is detached before it is told to stop.
CSqlPage::~CSqlPage() {
    if (m_pRun) {
        m_pRun->Detach();
        m_pRun->Stop();
    }
}

// Calling this again with the same database and name keeps the connection, a running script and an
// open transaction. A change of either goes through Forget, which asks nothing, so
// AskEndTransaction belongs before it.
void CSqlPage::SetDataSource(const CDatabase* pMain, std::string strName) {
    if (m_pMain != pMain || m_strSource != strName) {
        Forget();
    }
    // Set after Forget, which clears m_pMain.
    m_pMain = pMain;
    m_strSource = std::move(strName);
    m_dialect = CSqlDialect::ForDbms(pMain != nullptr ? pMain->GetDbmsName() : std::string());
    m_pEditor->SetDialect(m_dialect);
    m_pCompletion->SetDataSource(pMain);
    // An unreadable history is only reported in the status line; the page can still run
    // statements.
    if (!m_pHistoryTab->Load()) {
        SetStatus("The history could not be read: " + GetHistory().GetError());
    }
    CommandsChanged();
}

void CSqlPage::SetTables(std::vector<CTableName> tables) {
    m_pCompletion->SetTables(std::move(tables));
}

bool CSqlPage::EnsureConnection() {
    if (m_db.IsOpen()) {
        return true;
    }
    // The connect string is taken from the main connection, so that one has to be open at this
    // moment.
    if (m_pMain == nullptr || !m_pMain->IsOpen()) {
        return false;
    }
    try {
        // The first connection's completed connect string: its login as the
        // user gave it, so nothing is asked again.
        // Read-only as the first connection is: the data source refuses every change.
        const unsigned options =
            CDatabase::noOdbcDialog | (m_pMain->IsReadOnly() ? CDatabase::openReadOnly : 0u);
        // Opening can fail in two ways: a false return gives just the status line, an exception is
        // also reported with its own text. RunStatements gives up quietly after either, as the
        // user has been told.
        if (!m_db.OpenEx(m_pMain->GetConnect().c_str(), options)) {
            SetStatus("No connection for the SQL page.");
            return false;
        }
    } catch (const CException&) {
        ReportFailure(std::current_exception(), this);
        SetStatus("No connection for the SQL page.");
        return false;
    }
    // Read once the first run has ended: the run's posting would stop a read
    // posted before it.
    m_bColumnsToRead = true;
    return true;
}

// Drops the run without going through EndRun: the history is not saved, no summary is shown and
// runEnded is not emitted. The background work is stopped before the connection it uses is closed.
// Events of the run still in the queue find m_pRun empty, or a newer run number, and are ignored
// by OnEvent.
void CSqlPage::Forget() {
    if (m_pRun) {
        m_pRun->Detach();
        m_pRun->Stop();
        m_db.StopBackgroundWork();
        m_pRun.reset();
        m_pResults->StopReceiving();
    }
    m_db.Close();
    m_pMain = nullptr;
    m_pCompletion->Forget();
    m_bTransactionOpen = false;
    ShowTransactionMark();
    CommandsChanged();
}

// Works in two steps: first the run is brought to an end, then the transaction is settled. The
// order matters, because OnCommit and OnRollback return at once while m_pRun is set, and the last
// events of the run may be what marks the transaction open.
bool CSqlPage::AskEndTransaction() {
    if (m_pRun) {
        // Stopped and cancelled here: the window waits, so no timer of Stop's would run.
        const std::shared_ptr<CSqlRun> pRun = m_pRun;
        m_stop.setEnabled(false);
        SetStatus("Stopping...");
        // StopThenCancel returns a function, which is called right here.
        StopThenCancel(pRun, m_db.Canceller())();
        pRun->WaitForEnd(kAbandonAfterStop - kCancelAfterStop);
        // The run's events wait in the queue while this method blocks. Delivering them now lets
        // RunEnded reach EndRun, which clears m_pRun; if it is still set afterwards, the run did
        // not end in time and is abandoned.
        QCoreApplication::sendPostedEvents(this);
        if (m_pRun) {
            AbandonRun();
        }
    }
    if (!m_bTransactionOpen) {
        return true;
    }
    MessageRequest request;
    request.text =
        "A transaction is open on the SQL page. Commit it?\n\nCommit keeps what it changed, "
        "Rollback takes it back, Cancel leaves it open.";
    request.title = "Transaction open";
    request.buttons = MsgButtons::CommitRollbackCancel;
    request.icon = MsgIcon::Question;
    request.lastButtonDefault = true;
    switch (CMessageService::ShowBox(this, request)) {
        case MsgResult::Yes:
            OnCommit();
            // A commit that fails leaves the flag set, so the caller gets false and keeps the data
            // source.
            return !m_bTransactionOpen;
        case MsgResult::No:
            OnRollback();
            return true;
        default:
            return false;
    }
}

std::string CSqlPage::GetText() const {
    return m_pEditor->GetScript();
}

// Text put in this way counts as unmodified, so IsModified then tells of later edits; SetModified
// can override that.
void CSqlPage::SetText(const std::string& text) {
    m_pEditor->setPlainText(ToQ(text));
    m_pEditor->document()->setModified(false);
}

bool CSqlPage::IsModified() const {
    return m_pEditor->document()->isModified();
}

void CSqlPage::SetModified(bool bModified) {
    m_pEditor->document()->setModified(bModified);
}

// ------------------------------------------------------------------ running

void CSqlPage::OnRun() {
    const std::string script = m_pEditor->GetScript();
    // Without a selection both offsets are equal, and the whole script is run.
    const auto [nBegin, nEnd] = m_pEditor->GetSelectionOffsets();
    std::vector<CSqlStatement> statements;
    if (nBegin < nEnd) {
        // The selection, its places and lines counted in the whole text.
        const std::string_view part = std::string_view(script).substr(nBegin, nEnd - nBegin);
        const int nLinesBefore = static_cast<int>(
            std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(nBegin), '\n'));
        statements = SplitScript(part, m_dialect);
        for (CSqlStatement& statement : statements) {
            // Offsets move by the start of the selection: with nBegin 100, a statement at 7 to 20
            // of the part becomes 107 to 120. OnEvent needs whole-text offsets to select a failed
            // statement in the editor.
            statement.nBegin += nBegin;
            statement.nEnd += nBegin;
            statement.nStop += nBegin;
            statement.nLine += nLinesBefore;
        }
    } else {
        statements = SplitScript(script, m_dialect);
    }
    RunStatements(std::move(statements));
}

void CSqlPage::OnRunStatement() {
    std::vector<CSqlStatement> statements;
    // With no statement at the cursor the list stays empty, and RunStatements tells the user so.
    if (std::optional<CSqlStatement> statement =
            StatementAt(m_pEditor->GetScript(), m_pEditor->GetCursorOffset(), m_dialect)) {
        statements.push_back(std::move(*statement));
    }
    RunStatements(std::move(statements));
}

// The checks run from cheap to costly: a run in progress or no data source returns silently, an
// empty list gives a message, and only then is a connection opened. The last run's results are
// cleared once all of them have passed, so a refused run leaves them on show.
void CSqlPage::RunStatements(std::vector<CSqlStatement> statements) {
    if (m_pRun || m_pMain == nullptr) {
        return;
    }
    if (statements.empty()) {
        CMessageService::ShowPlain("There is no statement to run: type one above.", this);
        return;
    }
    if (!EnsureConnection()) {
        return;
    }
    bool bManual = m_transaction.isChecked();
    // Asked after EnsureConnection, as the answer comes from the page's own connection. The switch
    // is turned off as well as the local copy, so the page shows the mode the statements really
    // run in.
    if (bManual && !m_db.GetInfo().bTransactions) {
        CMessageService::ShowPlain(
            "This data source has no transactions: the statements run with automatic commit.",
            this);
        m_transaction.setChecked(false);
        bManual = false;
    }
    m_pResults->Clear();
    // A fresh record resets nFailed to -1 and empties the schema changes. It keeps a copy of the
    // statements because events name them by index, while the run itself gets just their texts.
    m_info = CRunInfo();
    m_info.statements = statements;
    m_info.start = std::chrono::steady_clock::now();
    m_info.bManual = bManual;

    std::vector<std::string> texts;
    for (const CSqlStatement& statement : statements) {
        texts.push_back(statement.strText);
    }
    auto pRun = std::make_shared<CSqlRun>(std::move(texts), bManual, m_db.ReadsThroughOwnCursor());
    // The number ties events to their run: if run 4 was abandoned and run 5 has started, a late
    // event carrying 4 no longer equals m_nRun and is dropped.
    const std::uint64_t nId = ++m_nRun;
    const QPointer<CSqlPage> pThis(this);
    // The sink touches no widget itself; it posts the event, and OnEvent handles it later from the
    // page's event queue. The QPointer becomes null when the page is destroyed.
    pRun->SetSink([pThis, nId](CSqlRun::CEvent event) {
        PostQueued(pThis.data(), [pThis, nId, event = std::move(event)] {
            RunHandler(HandlerKind::Other, [&] { pThis->OnEvent(nId, event); });
        });
    });
    // Set before the work is posted, because OnEvent ignores events while m_pRun is empty, and
    // CommandsChanged below has to see the run as going.
    m_pRun = pRun;
    SetStatus(statements.size() == 1
                  ? "Running the statement..."
                  : "Running " + std::to_string(statements.size()) + " statements...");
    CommandsChanged();
    // A statement of another run that still waits on the data source goes first.
    m_db.PostBackgroundWork(
        [pRun, pConnection = m_db.GetConnection()] { pRun->Run(pConnection->GetHandle()); },
        StopThenCancel(pRun, m_db.Canceller()));
}

// Handles one event of the current run. Started, Columns, Rows and ResultEnded feed the results
// pane, StatementEnded also writes the history entry, and RunEnded hands over to EndRun.
void CSqlPage::OnEvent(std::uint64_t nRun, const CSqlRun::CEvent& event) {
    if (!m_pRun || nRun != m_nRun) {
        return;  // from a run let go
    }
    using Kind = CSqlRun::CEvent::Kind;
    // A negative index is raised to 0 before the unsigned conversion, which would otherwise give a
    // huge number. An index past the list gives a null pStatement.
    const std::size_t n = static_cast<std::size_t>(std::max(event.nStatement, 0));
    const CSqlStatement* pStatement =
        n < m_info.statements.size() ? &m_info.statements[n] : nullptr;
    switch (event.eKind) {
        case Kind::Started:
            m_pResults->BeginStatement();
            // A single statement keeps the text "Running the statement..." set by RunStatements.
            if (m_info.statements.size() > 1) {
                SetStatus("Running statement " + std::to_string(n + 1) + " of " +
                          std::to_string(m_info.statements.size()) + " (line " +
                          std::to_string(pStatement->nLine) + ")...");
            }
            break;
        case Kind::Columns: {
            CSqlResultGrid* pGrid =
                m_pResults->AddResult(pStatement, event.nStatement, event.columns);
            // Selecting rows in the new grid refreshes the commands, as does the grid's own
            // arrival.
            Connect(&pGrid->GetList(), &CRowListView::itemStateChanged, this,
                    [this] { CommandsChanged(); });
            CommandsChanged();
            break;
        }
        case Kind::Rows:
            if (event.pRows) {
                m_pResults->AppendRows(*event.pRows);
            }
            break;
        case Kind::ResultEnded:
            m_pResults->EndResult(pStatement, event);
            break;
        case Kind::StatementEnded: {
            CSqlHistoryEntry entry;
            entry.nTime = static_cast<std::int64_t>(std::time(nullptr));
            entry.nMicros = event.duration.count();
            entry.strSource = m_strSource;
            entry.strStatement = pStatement != nullptr ? pStatement->strText : std::string();
            // Set before the outcome is looked at: in manual mode a statement that failed or was
            // cancelled also leaves the transaction marked open, to be ended by Commit or
            // Rollback.
            if (m_info.bManual) {
                m_bTransactionOpen = true;
                ShowTransactionMark();
            }
            if (event.error) {
                const std::string message = FailureText(event.error);
                const int nLine = pStatement != nullptr ? pStatement->nLine : 0;
                m_pResults->AddStatementResult(pStatement, "Error: " + message, true);
                // EndRun uses this index to count the statements not run, and to leave the error
                // in the status line.
                m_info.nFailed = event.nStatement;
                entry.bFailed = true;
                entry.strOutcome = message;
                SetStatus(
                    FormatText("Statement %s (line %s) failed: %s",
                               {std::to_string(n + 1), std::to_string(nLine), OneLine(message)}));
                // The statement is shown where it stands, with the messages.
                if (pStatement != nullptr) {
                    m_pEditor->SelectOffsets(pStatement->nBegin, pStatement->nEnd);
                }
                m_pResults->ShowMessages();
            } else if (event.bCancelled) {
                // A cancelled statement goes into the history as failed, but nFailed stays -1, so
                // EndRun writes its own status instead of keeping an error.
                m_pResults->AddStatementResult(pStatement, "Cancelled", false);
                entry.bFailed = true;
                entry.strOutcome = "Cancelled";
            } else {
                entry.strOutcome = m_pResults->GetStatementResult();
                // Only statements that succeeded are collected. They are sent together in one
                // schemaChanged when the run ends, so a script of ten CREATE statements causes one
                // signal, not ten.
                if (pStatement != nullptr && ChangesSchema(pStatement->strText)) {
                    m_info.schemaChanges.append(ToQ(pStatement->strText));
                }
            }
            m_pResults->EndStatement(event.nStatement, event.duration);
            if (pStatement != nullptr) {
                m_pHistoryTab->Add(std::move(entry));
            }
            break;
        }
        case Kind::RunEnded:
            EndRun(event.bStopped);
            break;
    }
}

// Reached from the RunEnded event and from AbandonRun. m_pRun is cleared first, so that
// IsRunning() is already false for the command update and for whoever receives the signals below.
void CSqlPage::EndRun(bool bStopped) {
    m_pRun.reset();
    m_pResults->StopReceiving();
    m_db.BackgroundWorkEnded();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_info.start);
    // With five statements and the second failing, nFailed is 1 and 5 - 1 - 1 = 3 statements are
    // reported as not run. When the last one fails, nFailed + 1 equals the count and there is no
    // message.
    if (m_info.nFailed >= 0 &&
        static_cast<std::size_t>(m_info.nFailed) + 1 < m_info.statements.size()) {
        const std::size_t nLeft =
            m_info.statements.size() - 1 - static_cast<std::size_t>(m_info.nFailed);
        m_pResults->AddMessage(
            nullptr,
            nLeft == 1 ? std::string("The script stopped: the statement after it was not run.")
                       : "The script stopped: the " + std::to_string(nLeft) +
                             " statements after it were not run.",
            false);
    }
    // After a failure the status line keeps the error that OnEvent put there.
    if (m_info.nFailed < 0) {
        if (bStopped) {
            SetStatus("Stopped after " + Took(took) + ".");
        } else {
            const std::size_t n = m_info.statements.size();
            SetStatus((n == 1 ? std::string("1 statement") : std::to_string(n) + " statements") +
                      " run in " + Took(took) + ".");
        }
    }
    // The history is written once per run, not per statement. The list is refilled even if writing
    // fails, since the new entries are already in memory.
    if (!m_pHistoryTab->Save()) {
        m_pResults->AddMessage(
            nullptr, "The history could not be written: " + GetHistory().GetError(), true);
    }
    m_pHistoryTab->FillList();
    if (!m_info.schemaChanges.isEmpty()) {
        emit schemaChanged(m_info.schemaChanges);
    }
    // The flag is taken and reset in one step, so the columns are read once for each new
    // connection, at the end of its first run.
    if (std::exchange(m_bColumnsToRead, false)) {
        m_pCompletion->ReadColumnNames();
    }
    CommandsChanged();
    // Emitted last, when the page is ready to run again.
    emit runEnded();
}

// Only asks for the stop: m_pRun stays set, and the page counts as running, until RunEnded arrives
// or the run is abandoned. The button is disabled so the request is not made twice.
void CSqlPage::OnStop() {
    if (!m_pRun) {
        return;
    }
    m_pRun->Stop();
    m_stop.setEnabled(false);
    SetStatus("Stopping...");
    // The statement that waits on the data source is cancelled; one that the
    // data source does not let go of is left to end there (BackgroundStop).
    FollowStop<CSqlRun>(this, m_pRun, m_db.Canceller(),
                        [this](const std::shared_ptr<CSqlRun>& pRun) {
                            // By the time this is called the run may have ended and another begun;
                            // comparing the pointers keeps the newer run from being abandoned in
                            // its place.
                            if (pRun == m_pRun) {
                                AbandonRun();
                            }
                        });
}

// Needs m_pRun set, which both callers check. EndRun then clears it, so the page takes new
// statements while the old one may still be waiting on the worker.
void CSqlPage::AbandonRun() {
    m_pRun->Detach();
    m_pResults->AddMessage(
        nullptr,
        "Stopped waiting: the data source has not answered the cancel yet. What was asked "
        "of it goes on there until it answers; the next statement waits for that.",
        true);
    EndRun(true);
}

// -------------------------------------------------------------- transactions

void CSqlPage::OnTransactionToggled(bool bOn) {
    // Turning the switch on starts nothing by itself; RunStatements reads it when the next run
    // begins.
    if (bOn || !m_bTransactionOpen) {
        return;
    }
    // Off while a transaction is open: it is ended first, or the switch stays on.
    if (!AskEndTransaction()) {
        // Signals are blocked so that putting the switch back does not count as another toggle.
        const QSignalBlocker block(m_transaction);
        m_transaction.setChecked(true);
    }
}

void CSqlPage::OnCommit() {
    if (!m_bTransactionOpen || m_pRun || !m_db.IsOpen()) {
        return;
    }
    try {
        // On an exception the flag and the mark stay as they are, so the transaction still counts
        // as open and the user can try again or roll back.
        m_db.CommitTrans();
    } catch (const CException&) {
        ReportFailure(std::current_exception(), this);
        return;
    }
    m_bTransactionOpen = false;
    ShowTransactionMark();
    m_pResults->AddMessage(nullptr, "Committed", false);
    SetStatus("Committed.");
    CommandsChanged();
}

// Shares OnCommit's conditions: a transaction marked open, no run using the connection, and the
// connection still open.
void CSqlPage::OnRollback() {
    if (!m_bTransactionOpen || m_pRun || !m_db.IsOpen()) {
        return;
    }
    m_db.Rollback();
    m_bTransactionOpen = false;
    ShowTransactionMark();
    m_pResults->AddMessage(nullptr, "Rolled back", false);
    SetStatus("Rolled back.");
    CommandsChanged();
}

void CSqlPage::ShowTransactionMark() {
    m_transactionMark.setVisible(m_bTransactionOpen);
}

// ------------------------------------------------------------------ results

const QTableView& CSqlPage::CurrentList() const {
    // A grid of rows comes first, then the history; any other tab falls back to the messages, so
    // there is always a list to return.
    if (CSqlResultGrid* pGrid = CurrentResult()) {
        return pGrid->GetList();
    }
    if (m_pResults->currentWidget() == m_pHistoryTab) {
        return m_pHistoryTab->GetList();
    }
    return m_pResults->GetMessages();
}

void CSqlPage::OnExportRows() {
    if (CSqlResultGrid* pGrid = CurrentResult()) {
        pGrid->OnExportRows();
    } else {
        CMessageService::ShowPlain("Show a result of rows to export it.", this);
    }
}

void CSqlPage::SetStatus(const std::string& text) {
    m_status.setText(ToQ(text));
    // The tooltip carries the same text, so a message too long for the line can still be read.
    m_status.setToolTip(ToQ(text));
}

std::string CSqlPage::GetStatus() const {
    return FromQ(m_status.text());
}

// ------------------------------------------------------------------ commands

void CSqlPage::AddCommandState(CCommandState& state) const {
    // Reports the page's part of the shared state; UpdateCommands later gets a state back and sets
    // the buttons from it.
    state.bSqlRunning = IsRunning();
    state.bSqlTransaction = m_bTransactionOpen;
    const CSqlResultGrid* pGrid = CurrentResult();
    state.bSqlRows = pGrid != nullptr;
}

void CSqlPage::UpdateCommands(const CCommandState& state) {
    // The extra test for m_pMain matches RunStatements, which would return without a word when
    // there is no data source.
    const bool bRun = state.IsEnabled(ECommand::RunSql) && m_pMain != nullptr;
    m_run.setEnabled(bRun);
    m_runStatement.setEnabled(bRun);
    m_stop.setEnabled(state.IsEnabled(ECommand::StopSql));
    // Locked during a run, because the run was given its transaction mode at the start and a
    // change would not reach it.
    m_transaction.setEnabled(state.bConnected && !state.bSqlRunning);
    m_commit.setEnabled(state.IsEnabled(ECommand::EndSqlTransaction));
    m_rollback.setEnabled(state.IsEnabled(ECommand::EndSqlTransaction));
    // Disabling the page disables all its children too; once it is enabled again, buttons switched
    // off one by one above stay off.
    setEnabled(state.IsEnabled(ECommand::ShowPages));
}

}  // namespace kestrel
