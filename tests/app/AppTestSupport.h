#pragma once
// What the application-shell tests share: Kestrel started as the user starts
// it (over a private odbc.ini) and SQLite databases behind data sources. The
// scripted prompt, the temporary folder and the user's hand on the controls
// come from the common rig.

#include <memory>
#include <string>
#include <vector>

#include "app/CKestrelApp.h"
#include "tests/common/PrivateOdbcIni.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestSupport.h"
#include "tests/common/UiTestSupport.h"

namespace kestrel {
class CComboBox;
class CKestrelView;
class CListCtrl;
class CMainFrame;
}  // namespace kestrel

namespace kestrel::test {

// A data-source name no earlier test of this process used: the driver manager
// keeps the keys of a source it read for the life of the process.
std::string UniqueSourceName(const std::string& base);

// A data source over a fresh SQLite file, filled by statements.
struct CSqliteSource {
    explicit CSqliteSource(const std::string& base,
                           const std::vector<std::string>& statements = {});
    PrivateOdbcIni::Source Describe() const;
    std::string name;
    TestDatabase db{Engine::SQLite};
};

// A user data source named dsn over an engine's fresh database (SourceKeys).
PrivateOdbcIni::Source EngineSource(const std::string& dsn, TestDatabase& db, bool bLogin);

// Kestrel started with the given user data sources and command line.
class CKestrel {
public:
    explicit CKestrel(const std::vector<PrivateOdbcIni::Source>& sources,
                      const std::vector<std::string>& arguments = {});
    CKestrel(const CKestrel&) = delete;
    CKestrel& operator=(const CKestrel&) = delete;
    ~CKestrel();

    bool Started() const { return m_bStarted; }
    // Exit from the File menu: the window closes as the user's does, and
    // with it the view (what the window remembers is written then).
    void Exit();
    CKestrelApp& App() { return *m_pApp; }
    CMainFrame& Frame();
    CKestrelView& View();
    CComboBox& Sources();
    CComboBox& Tables();

private:
    PrivateOdbcIni m_ini;
    std::unique_ptr<CKestrelApp> m_pApp;
    bool m_bStarted = false;
};

// Kestrel started as the user starts it, with one user data source over the
// engine's fresh database: what the tests that drive the main window share.
class MainWindowTest : public EngineTest {
protected:
    // The data source is named after prefix and the engine; with bStoredLogin
    // it stores the password, else the login prompt is answered when connecting.
    MainWindowTest(std::string prefix, bool bStoredLogin)
        : m_strPrefix(std::move(prefix)), m_bStoredLogin(bStoredLogin) {}
    void SetUp() override;
    void TearDown() override;

    CKestrelView& View() { return m_pKestrel->View(); }
    CMainFrame& Frame() { return m_pKestrel->Frame(); }
    CComboBox& Tables() { return m_pKestrel->Tables(); }
    // The password of the engine's login (none for SQLite).
    std::string Password() const;
    // Chooses the data source as the user does (the login typed when asked).
    void Connect();
    std::string ChosenTable();
    bool ChooseTable(const std::string& shown);
    static std::vector<std::string> Column(const CListCtrl& list, int nColumn);
    CListCtrl& Fields();
    CListCtrl& Indices();
    // The Data page's rows, once the listing has ended.
    std::vector<std::string> DataColumn(int nColumn);
    int DataRows();
    // Connects, chooses the table and shows its rows on the Data page, as the
    // user does (the window active, for the keys typed).
    void ShowData(const std::string& table);
    // The Data page's column of that name (case ignored); a failure when none.
    int DataColumnNamed(const std::string& name);

    std::string m_dsn;
    std::unique_ptr<CKestrel> m_pKestrel;

private:
    std::string m_strPrefix;
    bool m_bStoredLogin;
};

}  // namespace kestrel::test
