#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <filesystem>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"

namespace kestrel::test {

std::string UniqueSourceName(const std::string& base) {
    static int s_nCounter = 0;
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

CKestrel::CKestrel(const std::vector<PrivateOdbcIni::Source>& sources,
                   const std::vector<std::string>& arguments)
    : m_ini(sources), m_pApp(std::make_unique<CKestrelApp>()) {
    QStringList args{QStringLiteral("kestrel")};
    for (const std::string& argument : arguments) {
        args.append(ToQ(argument));
    }
    m_bStarted = m_pApp->InitInstance(args);
    QCoreApplication::processEvents();
}

CKestrel::~CKestrel() {
    m_pApp.reset();
    QCoreApplication::processEvents();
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

bool Choose(CComboBox& combo, const std::string& text) {
    const int index = combo.FindStringExact(-1, text);
    if (index < 0) {
        return false;
    }
    combo.SetCurSel(index);
    emit combo.selChange();
    return true;
}

bool Shown(const QWidget* pWidget) {
    return pWidget != nullptr && pWidget->isVisibleTo(pWidget->window());
}

bool Enabled(const QWidget* pWidget) {
    return pWidget != nullptr && pWidget->isEnabled();
}

CScriptedPrompt::CScriptedPrompt() : m_pPrevious(SetConnectionPrompt(this)) {}

CScriptedPrompt::~CScriptedPrompt() {
    SetConnectionPrompt(m_pPrevious);
}

std::optional<std::string> CScriptedPrompt::SelectDataSource(const std::string&) {
    ++m_nSelectCalls;
    if (m_selects.empty()) {
        ADD_FAILURE() << "unexpected data-source prompt";
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(m_selects.front());
    m_selects.pop_front();
    return answer;
}

std::optional<LoginAnswer> CScriptedPrompt::AskLogin(const std::string&, const std::string&,
                                                     const std::string&) {
    ++m_nLoginCalls;
    return std::nullopt;
}

CTempFolder::CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string CTempFolder::File(const std::string& name) const {
    return m_path + "/" + name;
}

}  // namespace kestrel::test
