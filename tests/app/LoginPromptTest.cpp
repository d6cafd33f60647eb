// A data source that stores its user but not the password, chosen in the
// main window (from the list, or named on the command line): the login window
// asks, and stays usable for as long as the user takes. No progress window
// covers it, the password typed into it and OK connect, Cancel is no
// connection without an error box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "app/CKestrelView.h"
#include "framework/odbc/ConnectString.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/prompt/CLoginDlg.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Longer than the progress window's delay (0.5 s): the user reads the window first.
constexpr int kUserPauseMs = 1500;

// What the user met at the login window.
struct CMet {
    int nLogins = 0;
    bool bCovered = false;  // a progress window showed over it
    bool bBlocked = false;  // another modal window held its input
};

// The user at the login window: reads it for a while, then types the password
// and clicks OK, or clicks Cancel (no password given).
CModalScript::Hook SlowUser(std::optional<std::string> password, CMet& met) {
    return [password, &met](QDialog& dialog) {
        ++met.nLogins;
        EXPECT_NE(qobject_cast<CLoginDlg*>(&dialog), nullptr) << "not the login window";
        QTest::qWait(kUserPauseMs);
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (qobject_cast<QProgressDialog*>(pWindow) != nullptr && pWindow->isVisible()) {
                met.bCovered = true;
            }
        }
        QWidget* pModal = QApplication::activeModalWidget();
        met.bBlocked = pModal != nullptr && pModal != &dialog;
        auto* pButtons = dialog.findChild<QDialogButtonBox*>();
        auto* pPassword = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        if (pButtons == nullptr || pPassword == nullptr) {
            ADD_FAILURE() << "no buttons or password field";
            return static_cast<int>(QDialog::Rejected);
        }
        if (password) {
            QTest::mouseClick(pPassword, Qt::LeftButton);
            QTest::keyClicks(pPassword, QString::fromStdString(*password));
            QTest::mouseClick(pButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        } else {
            QTest::mouseClick(pButtons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        // A click that did not reach the window leaves it open: that is the fault.
        EXPECT_FALSE(dialog.isVisible()) << "the click did not reach the login window";
        return dialog.result();
    };
}

class LoginPrompt : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Db().Raw().Exec("CREATE TABLE guarded (id INTEGER)");
        m_dsn = UniqueSourceName(std::string("Login ") + EngineName(GetEngine()));
        m_source = EngineSource(m_dsn, Db(), false);
        m_pPrevious = SetConnectionPrompt(&m_prompt);
    }
    void TearDown() override {
        SetConnectionPrompt(m_pPrevious);
        EngineTest::TearDown();
    }
    std::string Password() const { return *ConnectValue(m_db->ConnectString(), "Pwd"); }
    // The window after the login: connected with the tables listed, or left
    // usable without a connection.
    static void ExpectConnected(CKestrel& kestrel) {
        EXPECT_TRUE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_TRUE(kestrel.Tables().isEnabled());
        EXPECT_GE(kestrel.Tables().FindStringExact(-1, "guarded"), 0);
    }
    static void ExpectNotConnected(CKestrel& kestrel) {
        EXPECT_FALSE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_TRUE(kestrel.Sources().isEnabled());
        EXPECT_FALSE(kestrel.Tables().isEnabled());
        EXPECT_EQ(kestrel.Tables().GetCount(), 0);
        EXPECT_FALSE(kestrel.View().GetDlgItem(IDC_TABS)->isEnabled());
        // The empty window says how to begin: with a data source.
        EXPECT_NE(kestrel.View().GetHint().find("data source"), std::string::npos)
            << kestrel.View().GetHint();
    }

    // The real login window, answered through the modal script.
    CQtConnectionPrompt m_prompt;
    IConnectionPrompt* m_pPrevious = nullptr;
    std::string m_dsn;
    PrivateOdbcIni::Source m_source;
};

}  // namespace

TEST_P(LoginPrompt, ChosenInTheListTheLoginWaitsForTheUser) {
    struct Case {
        const char* what;
        bool bOk;
    };
    for (const Case& c : {Case{"password typed, OK", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.what);
        CKestrel kestrel({m_source});
        ASSERT_TRUE(kestrel.Started());
        CMet met;
        CModalScript script;
        script.Then(SlowUser(c.bOk ? std::optional<std::string>(Password()) : std::nullopt, met));
        const CScriptedMessages boxes;
        ASSERT_TRUE(Choose(kestrel.Sources(), m_dsn));
        EXPECT_EQ(met.nLogins, 1);
        EXPECT_FALSE(met.bCovered) << "a progress window covered the login";
        EXPECT_FALSE(met.bBlocked) << "another window held the login's input";
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        if (c.bOk) {
            ExpectConnected(kestrel);
        } else {
            ExpectNotConnected(kestrel);
        }
    }
}

// Named on the command line: the login asks before the table can be chosen;
// after Cancel nothing is chosen and nothing is reported.
TEST_P(LoginPrompt, NamedOnTheCommandLineTheLoginWaitsForTheUser) {
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        CMet met;
        CModalScript script;
        script.Then(SlowUser(bOk ? std::optional<std::string>(Password()) : std::nullopt, met));
        const CScriptedMessages boxes;
        CKestrel kestrel({m_source}, {"-d", m_dsn, "-t", "guarded"});
        ASSERT_TRUE(kestrel.Started());
        EXPECT_EQ(met.nLogins, 1);
        EXPECT_FALSE(met.bCovered);
        EXPECT_FALSE(met.bBlocked);
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        if (bOk) {
            ExpectConnected(kestrel);
            ASSERT_GE(kestrel.Tables().GetCurSel(), 0);
            EXPECT_EQ(kestrel.Tables().GetLBText(kestrel.Tables().GetCurSel()), "guarded");
            EXPECT_TRUE(kestrel.View().GetDlgItem(IDC_TABS)->isEnabled());
        } else {
            ExpectNotConnected(kestrel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LoginPrompt,
                         ::testing::Values(Engine::PostgreSQL, Engine::MariaDB), EngineParamName());
