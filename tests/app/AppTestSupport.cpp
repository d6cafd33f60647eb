/*
 * Helpers that let a test drive the Kestrel application inside its own process. A fresh database
 * is described as an ODBC source, the application starts over a private ini holding that source,
 * and the test then works through the real combo boxes, lists and tabs. The fixture's SetUp builds
 * that chain and TearDown undoes it in reverse; Connect must come before tables or rows are read.
 * Reads of the Data page first wait for its listing to end.
 */
#include "tests/app/AppTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "tests/common/WaitListed.h"

namespace kestrel::test {

std::string UniqueSourceName(const std::string& base) {
    static int s_nCounter = 0;
    // One counter serves every base, so after "A 1" the next call with "B" gives "B 2".
    return base + " " + std::to_string(++s_nCounter);
}

CSqliteSource::CSqliteSource(const std::string& base, const std::vector<std::string>& statements)
    : name(UniqueSourceName(base)) {
    for (const std::string& sql : statements) {
        db.Raw().Exec(sql);
    }
}

PrivateOdbcIni::Source CSqliteSource::Describe() const {
    // A short busy timeout: a test that locks the file wants the failure at once.
    return {name, "SQLite3", {{"Database", db.Name()}, {"Timeout", "200"}}};
}

PrivateOdbcIni::Source EngineSource(const std::string& dsn, TestDatabase& db, bool bLogin) {
    // A server's driver is taken from its own connection string, which must therefore hold a
    // Driver key.
    const std::string driver =
        db.GetEngine() == Engine::SQLite ? "SQLite3" : *ConnectValue(db.ConnectString(), "Driver");
    return {dsn, driver, SourceKeys(db, bLogin)};
}

// The ini member is declared before the application, so it is built first and destroyed last: the
// sources are in place for the application's whole life.
CKestrel::CKestrel(const std::vector<PrivateOdbcIni::Source>& sources,
                   const std::vector<std::string>& arguments)
    : m_ini(sources), m_pApp(std::make_unique<CKestrelApp>()) {
    // The first entry stands for the program name, as argv[0] does; the test's arguments follow
    // it.
    QStringList args{QStringLiteral("kestrel")};
    for (const std::string& argument : arguments) {
        args.append(ToQ(argument));
    }
    m_bStarted = m_pApp->InitInstance(args);
    QCoreApplication::processEvents();
}

CKestrel::~CKestrel() {
    // Reset by hand rather than left to the member's destructor, so that events still pending run
    // after the application has gone but before the private ini goes.
    m_pApp.reset();
    QCoreApplication::processEvents();
}

void CKestrel::Exit() {
    // Closing the last window would otherwise ask the test process's own Qt application to quit,
    // which could end event loops that later tests run. The former setting is put back at the end.
    const bool bQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    Frame().GetCommandAction(ID_APP_EXIT)->trigger();
    // Qt holds deleteLater requests back until control returns to an event loop, and processEvents
    // does not deliver them; sending them here destroys such objects before Exit returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::setQuitOnLastWindowClosed(bQuit);
}

CMainFrame& CKestrel::Frame() {
    return *m_pApp->GetMainFrame();
}

CKestrelView& CKestrel::View() {
    return *m_pApp->GetView();
}

CComboBox& CKestrel::Sources() {
    return *View().Item<CComboBox>(IDC_DATASOURCE);
}

CComboBox& CKestrel::Tables() {
    return *View().Item<CComboBox>(IDC_TABLE);
}

void MainWindowTest::SetUp() {
    EngineTest::SetUp();
    m_dsn = UniqueSourceName(m_strPrefix + " " + EngineName(GetEngine()));
    m_pKestrel = std::make_unique<CKestrel>(
        std::vector<PrivateOdbcIni::Source>{EngineSource(m_dsn, Db(), m_bStoredLogin)});
}

void MainWindowTest::TearDown() {
    // Kestrel goes before the base teardown, so it no longer uses the database when that runs.
    m_pKestrel.reset();
    EngineTest::TearDown();
}

std::string MainWindowTest::Password() const {
    return ConnectValue(m_db->ConnectString(), "Pwd").value_or("");
}

void MainWindowTest::Connect() {
    CScriptedPrompt prompt;
    // The answer is queued before the source is chosen, because choosing it is what raises the
    // prompt.
    if (!m_bStoredLogin && GetEngine() != Engine::SQLite) {
        prompt.AnswerLogin(LoginAnswer{*ConnectValue(Db().ConnectString(), "Uid"), Password()});
    }
    ASSERT_TRUE(Choose(m_pKestrel->Sources(), m_dsn));
    ASSERT_TRUE(View().GetDatabase().IsOpen());
}

std::string MainWindowTest::ChosenTable() {
    return Tables().GetCurSel() >= 0 ? Tables().GetLBText(Tables().GetCurSel()) : std::string();
}

bool MainWindowTest::ChooseTable(const std::string& shown) {
    // The selection is read back, so a choice that did not stick counts as failure; case is
    // ignored, so "orders" matches "Orders".
    return Choose(Tables(), shown) && EqualsNoCase(ChosenTable(), shown);
}

std::vector<std::string> MainWindowTest::Column(const CListCtrl& list, int nColumn) {
    std::vector<std::string> cells;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        cells.push_back(list.GetItemText(r, nColumn));
    }
    return cells;
}

CListCtrl& MainWindowTest::Fields() {
    return *View().GetFieldsPage().Item<CListCtrl>(IDC_FIELD_LIST);
}

CListCtrl& MainWindowTest::Indices() {
    return *View().GetIndicesPage().Item<CListCtrl>(IDC_INDEX_LIST);
}

std::vector<std::string> MainWindowTest::DataColumn(int nColumn) {
    WaitListed(View().GetDataPage());
    std::vector<std::string> cells;
    const CRowModel& model = View().GetDataPage().GetRowModel();
    for (int r = 0; r < model.GetRowCount(); ++r) {
        cells.push_back(model.GetCellText(r, nColumn));
    }
    return cells;
}

int MainWindowTest::DataRows() {
    WaitListed(View().GetDataPage());
    return View().GetDataPage().GetRowModel().GetRowCount();
}

void MainWindowTest::ShowData(const std::string& table) {
    Connect();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_TRUE(ChooseTable(table));
    // The signal is emitted by hand so that its listeners run as after a user's click.
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    WaitListed(View().GetDataPage());
}

int MainWindowTest::DataColumnNamed(const std::string& name) {
    const auto& columns = View().GetDataPage().GetRowModel().GetColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (EqualsNoCase(columns[c].strName, name)) {
            return static_cast<int>(c);
        }
    }
    // The failure is recorded without ending the test, so the caller goes on with column 0.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace kestrel::test
