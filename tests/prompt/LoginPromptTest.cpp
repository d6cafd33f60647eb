/*
 * Opens a PostgreSQL connection with a wrong password and lets scripted hooks answer the login
 * dialogs that follow. For each case the hooks are queued first, then the prompt is installed, and
 * OpenEx runs the dialogs inside its own call. Each dialog is checked for the driver's refusal
 * before it is answered, and afterwards the connection state and the number of dialogs must match
 * the case.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "framework/odbc/CDatabase.h"
#include "framework/odbc/ConnectString.h"
#include "framework/ui/prompt/CLoginDlg.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"
#include "tests/common/TestDatabase.h"
#include "tests/prompt/PromptTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

// A connect string with a wrong password against the PostgreSQL test server:
// the login dialog shows the driver's refusal and the user answers.
TEST(LoginPrompt, WrongPasswordRightPasswordAndCancelOnPostgreSQL) {
    const std::string server = ServerConnectString(Engine::PostgreSQL);
    const std::string rightPassword = ConnectValue(server, "Pwd").value_or("");
    const std::string userName = ConnectValue(server, "Uid").value_or("");
    const std::string wrongPassword = "not-the-password";
    // Only the password is replaced, so the server is still reached and the refusal is about the
    // login.
    const std::string wrongConnect = WithConnectValue(server, "Pwd", wrongPassword);

    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;  // nothing: Cancel
        bool bConnected;
    };
    const std::vector<Case> cases = {
        {"wrong again, then right", {wrongPassword, rightPassword}, true},
        {"cancel", {std::nullopt}, false},
        {"wrong again, then cancel", {wrongPassword, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hooks hold copies of the lambda below, but all refer to this one counter, so the
        // second dialog of a case gets the second answer.
        std::size_t asked = 0;
        const auto login = [&](CLoginDlg& dialog) {
            EXPECT_EQ(dialog.Target(), "PostgreSQL Unicode");
            EXPECT_EQ(dialog.User().toStdString(), userName);
            EXPECT_TRUE(dialog.DriverMessage().contains("password authentication failed"))
                << dialog.DriverMessage().toStdString();
            // The refusal is on screen; the password field is masked and empty.
            const auto* message = dialog.findChild<QLabel*>("driverMessageLabel");
            EXPECT_TRUE(message != nullptr &&
                        message->text().contains("password authentication failed"));
            const auto* password = dialog.findChild<QLineEdit*>("passwordEdit");
            EXPECT_TRUE(password != nullptr && password->echoMode() == QLineEdit::Password &&
                        password->text().isEmpty());
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                // The rejected password must not show up in the text of any label.
                EXPECT_FALSE(label->text().contains(QString::fromStdString(wrongPassword)));
            }
            // The size test comes first, so a surplus dialog is cancelled instead of reading past
            // the last answer.
            if (asked >= c.answers.size() || !c.answers[asked]) {
                ++asked;
                return Reject(dialog);
            }
            dialog.SetPassword(QString::fromStdString(*c.answers[asked++]));
            return Accept(dialog);
        };
        CModalScript script;
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            script.Then(For<CLoginDlg>(login));
        }
        CQtConnectionPrompt prompt;
        // Declared after the prompt and so destroyed before it: the previous prompt is back in
        // place before this one dies.
        CInstalledPrompt installed(&prompt);

        CDatabase db;
        // Starts as the opposite of the expected result, so an exception from OpenEx also fails
        // the comparison below.
        bool bOpened = !c.bConnected;
        EXPECT_NO_THROW(bOpened = db.OpenEx(wrongConnect.c_str(), 0));
        EXPECT_EQ(bOpened, c.bConnected);
        EXPECT_EQ(db.IsOpen(), c.bConnected);
        EXPECT_EQ(asked, c.answers.size());
        ExpectAllAnswered(script);
        if (c.bConnected) {
            EXPECT_NO_THROW(db.ExecuteSQL("SELECT 1"));
        }
    }
}
