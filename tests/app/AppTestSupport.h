#pragma once
// What the application-shell tests share: Kestrel started as the user starts
// it (over a private odbc.ini), SQLite databases behind data sources, a
// scripted connection prompt, and choosing entries as the user would.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CKestrelApp.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "tests/common/PrivateOdbcIni.h"
#include "tests/common/TestDatabase.h"

class QWidget;

namespace kestrel {
class CComboBox;
class CKestrelView;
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

// Kestrel started with the given user data sources and command line.
class CKestrel {
public:
    explicit CKestrel(const std::vector<PrivateOdbcIni::Source>& sources,
                      const std::vector<std::string>& arguments = {});
    CKestrel(const CKestrel&) = delete;
    CKestrel& operator=(const CKestrel&) = delete;
    ~CKestrel();

    bool Started() const { return m_bStarted; }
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

// Chooses the entry with that text as the user would (selection, then the
// notification). False when there is no such entry.
bool Choose(CComboBox& combo, const std::string& text);

// Whether a widget shows when its window does.
bool Shown(const QWidget* pWidget);
bool Enabled(const QWidget* pWidget);

// A connection prompt that answers from a queue and counts the questions.
class CScriptedPrompt : public IConnectionPrompt {
public:
    CScriptedPrompt();
    ~CScriptedPrompt() override;
    CScriptedPrompt(const CScriptedPrompt&) = delete;
    CScriptedPrompt& operator=(const CScriptedPrompt&) = delete;

    // The next data-source answer; nothing means Cancel.
    void AnswerSelect(std::optional<std::string> connect) {
        m_selects.push_back(std::move(connect));
    }

    std::optional<std::string> SelectDataSource(const std::string& connect) override;
    std::optional<LoginAnswer> AskLogin(const std::string& target, const std::string& user,
                                        const std::string& driverMessage) override;

    int m_nSelectCalls = 0;
    int m_nLoginCalls = 0;

private:
    std::deque<std::optional<std::string>> m_selects;
    IConnectionPrompt* m_pPrevious;
};

// A folder of its own, removed afterwards.
class CTempFolder {
public:
    CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder();
    std::string File(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace kestrel::test
