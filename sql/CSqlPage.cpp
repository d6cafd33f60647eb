#include "sql/CSqlPage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "data/CListing.h"
#include "db/CCatalogReader.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/QueuedCall.h"
#include "framework/ui/RowText.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlResultGrid.h"

namespace kestrel {

namespace {

// After Stop, how long a statement the data source does not let go of is waited for.
constexpr std::chrono::milliseconds kAbandonAfter{1000};
// Past this many tables, completion offers their names but not their columns.
constexpr std::size_t kMaxTablesForColumns = 500;

// The result last, where the list has room for the driver's words.
enum EMessageColumn { kLine, kStatement, kTime, kResult };

std::string Took(std::chrono::microseconds duration) {
    const double ms = static_cast<double>(duration.count()) / 1000.0;
    if (ms < 1000.0) {
        return QLocale::c()
                   .toString(ms, 'f',
                             ms < 1.0    ? 2
                             : ms < 10.0 ? 1
                                         : 0)
                   .toStdString() +
               " ms";
    }
    return QLocale::c().toString(ms / 1000.0, 'f', 2).toStdString() + " s";
}

std::string RowsText(long long nRows) {
    return std::to_string(nRows) + (nRows == 1 ? " row" : " rows");
}

// One line of a statement for a list: blanks run together, at most 200 characters.
std::string OneLine(const std::string& text) {
    const QString line = ToQ(text).simplified();
    return FromQ(line.size() > 200 ? line.left(200) + QStringLiteral("…") : line);
}

std::string MessageText(const CDiagRecord& record) {
    return record.m_strSQLState.empty() ? record.m_strMessage
                                        : record.m_strSQLState + ": " + record.m_strMessage;
}

// The message of a failure as the page lists it.
std::string FailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CException& e) {
        return e.GetMessageText();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "The statement failed.";
    }
}

bool CountsRows(const std::string& statement) {
    const std::string word = FirstKeyword(statement);
    return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE" ||
           word == "REPLACE" || word == "UPSERT";
}

}  // namespace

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

    // The history: searchable, newest first.
    m_pHistoryTab = new QWidget;
    m_pHistoryList = new CListCtrl;
    m_pHistoryList->setObjectName(QStringLiteral("kestrelSqlHistory"));
    m_pHistoryList->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    m_pHistoryList->InsertColumn(0, "When", CListCtrl::ColumnFormat::Left, 130);
    m_pHistoryList->InsertColumn(1, "Took", CListCtrl::ColumnFormat::Right, 70);
    m_pHistoryList->InsertColumn(2, "Data source", CListCtrl::ColumnFormat::Left, 110);
    m_pHistoryList->InsertColumn(3, "Outcome", CListCtrl::ColumnFormat::Left, 200);
    m_pHistoryList->InsertColumn(4, "Statement", CListCtrl::ColumnFormat::Left, 400);
    m_pHistoryList->horizontalHeader()->setStretchLastSection(true);
    AddCopyCommands(*m_pHistoryList);
    m_historySearch.setPlaceholderText(QStringLiteral("Search the history"));
    m_historySearch.setClearButtonEnabled(true);
    m_historyOpen.setText(QStringLiteral("Open &in editor"));
    m_historyClear.setText(QStringLiteral("C&lear history..."));
    auto* pHistoryBar = new QHBoxLayout;
    pHistoryBar->addWidget(&m_historySearch, 1);
    pHistoryBar->addWidget(&m_historyOpen);
    pHistoryBar->addWidget(&m_historyClear);
    auto* pHistoryLayout = new QVBoxLayout(m_pHistoryTab);
    pHistoryLayout->setContentsMargins(0, 4, 0, 0);
    pHistoryLayout->addLayout(pHistoryBar);
    pHistoryLayout->addWidget(m_pHistoryList, 1);

    m_results.setDocumentMode(true);
    m_results.addTab(m_pMessages, QStringLiteral("Messages"));
    m_results.addTab(m_pHistoryTab, QStringLiteral("History"));

    m_pSplitter = new QSplitter(Qt::Vertical);
    m_pSplitter->addWidget(m_pEditor);
    m_pSplitter->addWidget(&m_results);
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
    Connect(
        m_pEditor, &CSqlEditor::historyStepRequested, this,
        [this](int nStep) { OnHistoryStep(nStep); }, HandlerKind::Command);
    Connect(m_pEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bStepping) {
            m_nHistoryStep = -1;  // the user's own text again
        }
    });
    Connect(&m_historySearch, &QLineEdit::textChanged, this, [this] { FilterHistory(); });
    Connect(&m_historyOpen, &QPushButton::clicked, this, [this] { OnOpenHistoryEntry(); });
    Connect(&m_historyClear, &QPushButton::clicked, this, [this] { OnClearHistory(); });
    Connect(m_pHistoryList, &QTableWidget::cellDoubleClicked, this,
            [this] { OnOpenHistoryEntry(); });
    Connect(&m_results, &QTabWidget::currentChanged, this, [this] { CommandsChanged(); });

    m_history.SetPath(HistoryPath());
}

CSqlPage::~CSqlPage() {
    if (m_pRun) {
        m_pRun->Detach();
        m_pRun->Stop();
    }
}

std::string CSqlPage::HistoryPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return FromQ(folder + QStringLiteral("/sql-history"));
}

void CSqlPage::SetDataSource(const CDatabase* pMain, std::string strName) {
    if (m_pMain != pMain || m_strSource != strName) {
        Forget();
    }
    m_pMain = pMain;
    m_strSource = std::move(strName);
    m_dialect = CSqlDialect::ForDbms(pMain != nullptr ? pMain->GetDbmsName() : std::string());
    m_pEditor->SetDialect(m_dialect);
    if (!m_bHistoryLoaded) {
        m_bHistoryLoaded = true;
        if (!m_history.Load()) {
            SetStatus("The history could not be read: " + m_history.GetError());
        }
        FillHistoryList();
    }
    CommandsChanged();
}

void CSqlPage::SetTables(std::vector<CTableName> tables) {
    m_tables = std::move(tables);
    m_columnNames.clear();
    UpdateCompletions();
    if (m_db.IsOpen()) {
        ReadColumnNames();
    }
}

void CSqlPage::UpdateCompletions() {
    std::vector<std::pair<std::string, std::string>> names;
    const CDataSourceInfo& info = m_pMain != nullptr ? m_pMain->GetInfo() : m_db.GetInfo();
    for (const CTableName& table : m_tables) {
        names.emplace_back(table.m_strName, info.ExactSqlName(table.m_strName));
    }
    names.insert(names.end(), m_columnNames.begin(), m_columnNames.end());
    m_pEditor->SetCompletions(names);
}

void CSqlPage::ReadColumnNames() {
    if (m_tables.empty() || m_tables.size() > kMaxTablesForColumns) {
        return;
    }
    // In the background on the page's connection, before what the user runs.
    std::vector<CCatalogArgs> args;
    for (const CTableName& table : m_tables) {
        args.push_back(CCatalogArgs::Of(table, m_db.GetIdentifierQuote()));
    }
    auto pStop = std::make_shared<std::atomic<bool>>(false);
    const QPointer<CSqlPage> pThis(this);
    const CDataSourceInfo info = m_db.GetInfo();
    m_db.PostBackgroundWork(
        [pThis, pStop, args, info, pConnection = m_db.GetConnection()] {
            std::vector<std::pair<std::string, std::string>> names;
            // Completion does without what cannot be read; nothing leaves the worker's job.
            try {
                const CCatalogReader reader(pConnection->GetHandle());
                for (const CCatalogArgs& table : args) {
                    if (*pStop) {
                        break;
                    }
                    for (const CColumnTypeName& column : reader.ColumnTypeNames(table).rows) {
                        names.emplace_back(column.strColumn, info.ExactSqlName(column.strColumn));
                    }
                }
            } catch (...) {
                names.clear();
            }
            PostQueued(qApp, [pThis, names = std::move(names)] {
                if (pThis) {
                    pThis->m_columnNames = names;
                    pThis->UpdateCompletions();
                    if (!pThis->IsRunning()) {
                        pThis->m_db.BackgroundWorkEnded();
                    }
                }
            });
        },
        [pStop] { *pStop = true; });
}

bool CSqlPage::EnsureConnection() {
    if (m_db.IsOpen()) {
        return true;
    }
    if (m_pMain == nullptr || !m_pMain->IsOpen()) {
        return false;
    }
    try {
        // The first connection's completed connect string: its login as the
        // user gave it, so nothing is asked again.
        // Read-only as the first connection is: the data source refuses every change.
        const unsigned options =
            CDatabase::noOdbcDialog | (m_pMain->IsReadOnly() ? CDatabase::openReadOnly : 0u);
        if (!m_db.OpenEx(m_pMain->GetConnect().c_str(), options)) {
            SetStatus("No connection for the SQL page.");
            return false;
        }
    } catch (const CException&) {
        ReportFailure(std::current_exception(), this);
        SetStatus("No connection for the SQL page.");
        return false;
    }
    ReadColumnNames();
    return true;
}

void CSqlPage::Forget() {
    if (m_pRun) {
        m_pRun->Detach();
        m_pRun->Stop();
        m_db.StopBackgroundWork();
        m_pRun.reset();
        m_pGrid = nullptr;
    }
    m_db.Close();
    m_pMain = nullptr;
    m_columnNames.clear();
    m_tables.clear();
    m_bTransactionOpen = false;
    ShowTransactionMark();
    CommandsChanged();
}

bool CSqlPage::AskEndTransaction() {
    if (m_pRun) {
        OnStop();
        const std::shared_ptr<CSqlRun> pRun = m_pRun;
        pRun->WaitForEnd(kAbandonAfter);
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
        "A transaction is open on the SQL page. Commit it?\n\nYes commits what it changed, No "
        "rolls it back, Cancel leaves it open.";
    request.title = "Transaction open";
    request.buttons = MsgButtons::YesNoCancel;
    request.icon = MsgIcon::Question;
    request.lastButtonDefault = true;
    switch (CMessageService::ShowBox(this, request)) {
        case MsgResult::Yes:
            OnCommit();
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
    const auto [nBegin, nEnd] = m_pEditor->GetSelectionOffsets();
    std::vector<CSqlStatement> statements;
    if (nBegin < nEnd) {
        // The selection, its places and lines counted in the whole text.
        const std::string_view part = std::string_view(script).substr(nBegin, nEnd - nBegin);
        const int nLinesBefore = static_cast<int>(
            std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(nBegin), '\n'));
        statements = SplitScript(part, m_dialect);
        for (CSqlStatement& statement : statements) {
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
    if (std::optional<CSqlStatement> statement =
            StatementAt(m_pEditor->GetScript(), m_pEditor->GetCursorOffset(), m_dialect)) {
        statements.push_back(std::move(*statement));
    }
    RunStatements(std::move(statements));
}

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
    if (bManual && !m_db.GetInfo().bTransactions) {
        CMessageService::ShowPlain(
            "This data source has no transactions: the statements run with automatic commit.",
            this);
        m_transaction.setChecked(false);
        bManual = false;
    }
    ClearResults();
    m_info = CRunInfo();
    m_info.statements = statements;
    m_info.start = std::chrono::steady_clock::now();
    m_info.bManual = bManual;

    std::vector<std::string> texts;
    for (const CSqlStatement& statement : statements) {
        texts.push_back(statement.strText);
    }
    auto pRun = std::make_shared<CSqlRun>(std::move(texts), bManual, m_db.ReadsThroughOwnCursor());
    const std::uint64_t nId = ++m_nRun;
    const QPointer<CSqlPage> pThis(this);
    pRun->SetSink([pThis, nId](CSqlRun::CEvent event) {
        PostQueued(pThis.data(), [pThis, nId, event = std::move(event)] {
            RunHandler(HandlerKind::Other, [&] { pThis->OnEvent(nId, event); });
        });
    });
    m_pRun = pRun;
    SetStatus(statements.size() == 1
                  ? "Running the statement..."
                  : "Running " + std::to_string(statements.size()) + " statements...");
    CommandsChanged();
    // A statement of another run that still waits on the data source goes first.
    m_db.PostBackgroundWork(
        [pRun, pConnection = m_db.GetConnection()] { pRun->Run(pConnection->GetHandle()); },
        [pRun, cancel = m_db.Canceller()] {
            pRun->Stop();
            if (!pRun->WaitForEnd(std::chrono::milliseconds(100))) {
                cancel();
            }
        });
}

void CSqlPage::OnEvent(std::uint64_t nRun, const CSqlRun::CEvent& event) {
    if (!m_pRun || nRun != m_nRun) {
        return;  // from a run let go
    }
    using Kind = CSqlRun::CEvent::Kind;
    const std::size_t n = static_cast<std::size_t>(std::max(event.nStatement, 0));
    const CSqlStatement* pStatement =
        n < m_info.statements.size() ? &m_info.statements[n] : nullptr;
    switch (event.eKind) {
        case Kind::Started:
            m_nStatementRow = -1;
            if (m_info.statements.size() > 1) {
                SetStatus("Running statement " + std::to_string(n + 1) + " of " +
                          std::to_string(m_info.statements.size()) + " (line " +
                          std::to_string(pStatement->nLine) + ")...");
            }
            break;
        case Kind::Columns: {
            auto* pGrid = new CSqlResultGrid(pStatement != nullptr ? pStatement->strText : "",
                                             pStatement != nullptr ? pStatement->nLine : 0);
            pGrid->SetColumns(event.columns);
            pGrid->SetStatementIndex(event.nStatement);
            ++m_nGrids;
            const int nTab = m_results.indexOf(m_pHistoryTab);
            m_results.insertTab(nTab, pGrid, QStringLiteral("Result %1").arg(m_nGrids));
            m_results.setTabToolTip(nTab, ToQ(OneLine(pGrid->GetStatement())));
            if (m_nGrids == 1) {
                m_results.setCurrentIndex(nTab);
            }
            m_pGrid = pGrid;
            Connect(&pGrid->GetList(), &CRowListView::itemStateChanged, this,
                    [this] { CommandsChanged(); });
            CommandsChanged();
            break;
        }
        case Kind::Rows:
            if (m_pGrid != nullptr && event.pRows) {
                m_pGrid->AppendRows(*event.pRows);
            }
            break;
        case Kind::ResultEnded: {
            std::string result;
            if (event.bRowResult) {
                result = RowsText(event.nRows);
                if (event.bBudget) {
                    result += FormatText(
                        " (stopped: the rows reached the memory a listing may take, %s MB, the "
                        "setting Data/MemoryBudgetMB)",
                        {std::to_string(CListing::GetMemoryBudget() >> 20)});
                } else if (event.bStopped) {
                    result = "Stopped after " + result;
                }
                if (m_pGrid != nullptr) {
                    m_pGrid->Finish(result);
                }
                m_pGrid = nullptr;
            } else if (pStatement != nullptr && CountsRows(pStatement->strText)) {
                result = event.nRows < 0
                             ? std::string("Done (the driver does not tell the rows)")
                             : std::to_string(event.nRows) +
                                   (event.nRows == 1 ? " row affected" : " rows affected");
            } else {
                result = "Done";
            }
            m_nStatementRow = AddMessage(event.nStatement, result, false);
            for (const CDiagRecord& message : event.messages) {
                AddMessage(event.nStatement, "Message: " + MessageText(message), false);
            }
            break;
        }
        case Kind::StatementEnded: {
            CSqlHistoryEntry entry;
            entry.nTime = static_cast<std::int64_t>(std::time(nullptr));
            entry.nMicros = event.duration.count();
            entry.strSource = m_strSource;
            entry.strStatement = pStatement != nullptr ? pStatement->strText : std::string();
            if (m_info.bManual) {
                m_bTransactionOpen = true;
                ShowTransactionMark();
            }
            if (event.error) {
                const std::string message = FailureText(event.error);
                const int nLine = pStatement != nullptr ? pStatement->nLine : 0;
                m_nStatementRow = AddMessage(event.nStatement, "Error: " + message, true);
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
                m_results.setCurrentWidget(m_pMessages);
                m_pMessages->scrollToBottom();
            } else if (event.bCancelled) {
                m_nStatementRow = AddMessage(event.nStatement, "Cancelled", false);
                entry.bFailed = true;
                entry.strOutcome = "Cancelled";
            } else {
                entry.strOutcome = m_nStatementRow >= 0
                                       ? m_pMessages->GetItemText(m_nStatementRow, kResult)
                                       : std::string("Done");
                if (pStatement != nullptr && ChangesSchema(pStatement->strText)) {
                    m_info.schemaChanges.append(ToQ(pStatement->strText));
                }
            }
            if (m_nStatementRow >= 0) {
                m_pMessages->SetItemText(m_nStatementRow, kTime, Took(event.duration));
            }
            for (CSqlResultGrid* pGrid : GetResults()) {
                if (pGrid->GetStatementIndex() == event.nStatement && pGrid->IsFinished()) {
                    pGrid->Finish(pGrid->GetNote() + ", " + Took(event.duration));
                }
            }
            if (pStatement != nullptr) {
                m_history.Add(std::move(entry));
            }
            break;
        }
        case Kind::RunEnded:
            EndRun(event.bStopped);
            break;
    }
}

void CSqlPage::EndRun(bool bStopped) {
    m_pRun.reset();
    m_pGrid = nullptr;
    m_db.BackgroundWorkEnded();
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_info.start);
    if (m_info.nFailed >= 0 &&
        static_cast<std::size_t>(m_info.nFailed) + 1 < m_info.statements.size()) {
        const std::size_t nLeft =
            m_info.statements.size() - 1 - static_cast<std::size_t>(m_info.nFailed);
        AddMessage(-1,
                   nLeft == 1
                       ? std::string("The script stopped: the statement after it was not run.")
                       : "The script stopped: the " + std::to_string(nLeft) +
                             " statements after it were not run.",
                   false);
    }
    if (m_info.nFailed < 0) {
        if (bStopped) {
            SetStatus("Stopped after " + Took(took) + ".");
        } else {
            const std::size_t n = m_info.statements.size();
            SetStatus((n == 1 ? std::string("1 statement") : std::to_string(n) + " statements") +
                      " run in " + Took(took) + ".");
        }
    }
    if (!SaveHistory()) {
        AddMessage(-1, "The history could not be written: " + m_history.GetError(), true);
    }
    FillHistoryList();
    if (!m_info.schemaChanges.isEmpty()) {
        emit schemaChanged(m_info.schemaChanges);
    }
    CommandsChanged();
    emit runEnded();
}

void CSqlPage::OnStop() {
    if (!m_pRun) {
        return;
    }
    m_pRun->Stop();
    m_stop.setEnabled(false);
    SetStatus("Stopping...");
    const std::weak_ptr<CSqlRun> weak = m_pRun;
    // The statement that waits on the data source is cancelled; one that the
    // data source does not let go of is left to end there a second later.
    QTimer::singleShot(100, this, [weak, cancel = m_db.Canceller()] {
        if (const auto pRun = weak.lock(); pRun && pRun->IsRunning()) {
            cancel();
        }
    });
    QTimer::singleShot(kAbandonAfter, this, [this, weak] {
        const auto pRun = weak.lock();
        if (pRun && pRun == m_pRun && pRun->IsRunning()) {
            AbandonRun();
        }
    });
}

void CSqlPage::AbandonRun() {
    m_pRun->Detach();
    AddMessage(-1,
               "Stopped waiting: the data source has not answered the cancel yet. What was asked "
               "of it goes on there until it answers; the next statement waits for that.",
               true);
    EndRun(true);
}

// -------------------------------------------------------------- transactions

void CSqlPage::OnTransactionToggled(bool bOn) {
    if (bOn || !m_bTransactionOpen) {
        return;
    }
    // Off while a transaction is open: it is ended first, or the switch stays on.
    if (!AskEndTransaction()) {
        const QSignalBlocker block(m_transaction);
        m_transaction.setChecked(true);
    }
}

void CSqlPage::OnCommit() {
    if (!m_bTransactionOpen || m_pRun || !m_db.IsOpen()) {
        return;
    }
    try {
        m_db.CommitTrans();
    } catch (const CException&) {
        ReportFailure(std::current_exception(), this);
        return;
    }
    m_bTransactionOpen = false;
    ShowTransactionMark();
    AddMessage(-1, "Committed", false);
    SetStatus("Committed.");
    CommandsChanged();
}

void CSqlPage::OnRollback() {
    if (!m_bTransactionOpen || m_pRun || !m_db.IsOpen()) {
        return;
    }
    m_db.Rollback();
    m_bTransactionOpen = false;
    ShowTransactionMark();
    AddMessage(-1, "Rolled back", false);
    SetStatus("Rolled back.");
    CommandsChanged();
}

void CSqlPage::ShowTransactionMark() {
    m_transactionMark.setVisible(m_bTransactionOpen);
}

// ------------------------------------------------------------------ results

void CSqlPage::ClearResults() {
    m_pGrid = nullptr;
    m_nGrids = 0;
    for (int i = m_results.count() - 1; i >= 0; --i) {
        QWidget* pTab = m_results.widget(i);
        if (pTab != m_pMessages && pTab != m_pHistoryTab) {
            m_results.removeTab(i);
            delete pTab;
        }
    }
    m_pMessages->DeleteAllItems();
    m_results.setCurrentWidget(m_pMessages);
}

int CSqlPage::AddMessage(int nStatement, const std::string& result, bool bError) {
    const int nRow = m_pMessages->InsertItem(m_pMessages->GetItemCount(), "");
    if (nStatement >= 0 && static_cast<std::size_t>(nStatement) < m_info.statements.size()) {
        const CSqlStatement& statement = m_info.statements[static_cast<std::size_t>(nStatement)];
        m_pMessages->SetItemText(nRow, kLine, std::to_string(statement.nLine));
        m_pMessages->SetItemText(nRow, kStatement, OneLine(statement.strText));
    }
    m_pMessages->SetItemText(nRow, kResult, OneLine(result));
    if (QTableWidgetItem* pItem = m_pMessages->item(nRow, kResult)) {
        pItem->setToolTip(ToQ(result));
        if (bError) {
            pItem->setForeground(QColor(0xd0, 0x30, 0x30));
        }
    }
    return nRow;
}

std::vector<CSqlResultGrid*> CSqlPage::GetResults() const {
    std::vector<CSqlResultGrid*> grids;
    for (int i = 0; i < m_results.count(); ++i) {
        if (auto* pGrid = qobject_cast<CSqlResultGrid*>(m_results.widget(i))) {
            grids.push_back(pGrid);
        }
    }
    return grids;
}

CSqlResultGrid* CSqlPage::CurrentResult() const {
    return qobject_cast<CSqlResultGrid*>(m_results.currentWidget());
}

const QTableView& CSqlPage::CurrentList() const {
    if (CSqlResultGrid* pGrid = CurrentResult()) {
        return pGrid->GetList();
    }
    if (m_results.currentWidget() == m_pHistoryTab) {
        return *m_pHistoryList;
    }
    return *m_pMessages;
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
    m_status.setToolTip(ToQ(text));
}

std::string CSqlPage::GetStatus() const {
    return FromQ(m_status.text());
}

// ------------------------------------------------------------------ history

bool CSqlPage::SaveHistory() {
    // The user's data folder, made for the user alone where it is not there.
    const QFileInfo file(ToQ(m_history.GetPath()));
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return m_history.Save();
}

void CSqlPage::FillHistoryList() {
    m_pHistoryList->setUpdatesEnabled(false);
    m_pHistoryList->DeleteAllItems();
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    m_pHistoryList->setRowCount(static_cast<int>(entries.size()));
    int nRow = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++nRow) {
        const CSqlHistoryEntry& entry = *it;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(entry.nTime);
        m_pHistoryList->SetItemText(
            nRow, 0, FromQ(QLocale().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        m_pHistoryList->SetItemText(nRow, 1, Took(std::chrono::microseconds(entry.nMicros)));
        m_pHistoryList->SetItemText(nRow, 2, entry.strSource);
        m_pHistoryList->SetItemText(nRow, 3, OneLine(entry.strOutcome));
        m_pHistoryList->SetItemText(nRow, 4, OneLine(entry.strStatement));
        if (entry.bFailed) {
            if (QTableWidgetItem* pItem = m_pHistoryList->item(nRow, 3)) {
                pItem->setForeground(QColor(0xd0, 0x30, 0x30));
            }
        }
    }
    m_pHistoryList->setUpdatesEnabled(true);
    FilterHistory();
}

void CSqlPage::FilterHistory() {
    const std::string text = FromQ(m_historySearch.text().trimmed());
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    const int nRows = std::min(m_pHistoryList->GetItemCount(), static_cast<int>(entries.size()));
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const CSqlHistoryEntry& entry =
            entries[entries.size() - 1 - static_cast<std::size_t>(nRow)];
        m_pHistoryList->setRowHidden(nRow, !CSqlHistory::Matches(entry, text));
    }
}

void CSqlPage::OnOpenHistoryEntry() {
    const int nRow = m_pHistoryList->GetFirstSelectedItem();
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= entries.size()) {
        return;
    }
    m_pEditor->ReplaceText(
        ToQ(entries[entries.size() - 1 - static_cast<std::size_t>(nRow)].strStatement));
    m_pEditor->setFocus();
}

void CSqlPage::OnHistoryStep(int nStep) {
    const std::vector<CSqlHistoryEntry>& entries = m_history.GetEntries();
    if (entries.empty()) {
        return;
    }
    const int nCount = static_cast<int>(entries.size());
    int nNext = m_nHistoryStep < 0 ? (nStep < 0 ? nCount - 1 : -1) : m_nHistoryStep + nStep;
    if (nNext < 0 && m_nHistoryStep < 0) {
        return;  // nothing newer than the user's own text
    }
    if (m_nHistoryStep < 0) {
        m_draft = m_pEditor->toPlainText();
    }
    nNext = std::max(nNext, 0);
    m_bStepping = true;
    if (nNext >= nCount) {
        m_pEditor->ReplaceText(m_draft);
        m_nHistoryStep = -1;
    } else {
        m_pEditor->ReplaceText(ToQ(entries[static_cast<std::size_t>(nNext)].strStatement));
        m_nHistoryStep = nNext;
    }
    m_bStepping = false;
}

void CSqlPage::OnClearHistory() {
    if (m_history.GetEntries().empty() ||
        !CMessageService::Confirm("Clear the history of every statement run here?", this, true)) {
        return;
    }
    m_history.Clear();
    if (!SaveHistory()) {
        CMessageService::ShowError("The history could not be written: " + m_history.GetError(),
                                   this);
    }
    m_nHistoryStep = -1;
    FillHistoryList();
}

// ------------------------------------------------------------------ commands

void CSqlPage::AddCommandState(CCommandState& state) const {
    state.bSqlRunning = IsRunning();
    state.bSqlTransaction = m_bTransactionOpen;
    const CSqlResultGrid* pGrid = CurrentResult();
    state.bSqlRows = pGrid != nullptr;
}

void CSqlPage::UpdateCommands(const CCommandState& state) {
    const bool bRun = state.IsEnabled(ECommand::RunSql) && m_pMain != nullptr;
    m_run.setEnabled(bRun);
    m_runStatement.setEnabled(bRun);
    m_stop.setEnabled(state.IsEnabled(ECommand::StopSql));
    m_transaction.setEnabled(state.bConnected && !state.bSqlRunning);
    m_commit.setEnabled(state.IsEnabled(ECommand::EndSqlTransaction));
    m_rollback.setEnabled(state.IsEnabled(ECommand::EndSqlTransaction));
    setEnabled(state.IsEnabled(ECommand::ShowPages));
}

}  // namespace kestrel
