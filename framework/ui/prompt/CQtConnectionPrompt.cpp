#include "framework/ui/prompt/CQtConnectionPrompt.h"

#include "framework/odbc/ConnectString.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/GuiThread.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "framework/ui/prompt/CLoginDlg.h"
#include "framework/ui/prompt/CSelectDataSourceDlg.h"

namespace kestrel {

std::optional<std::string> CQtConnectionPrompt::SelectDataSource(const std::string& connect) {
    // A connection is made on a worker thread: the dialog runs on the window's.
    return OnGuiThread([&] { return SelectOnGuiThread(connect); });
}

std::optional<std::string> CQtConnectionPrompt::SelectOnGuiThread(const std::string& connect) {
    CSelectDataSourceDlg dialog(GetDefaultOwner());
    if (const auto dsn = ConnectValue(connect, "DSN"); dsn && !dsn->empty()) {
        dialog.SelectDataSource(ToQ(*dsn));
    }
    if (RunModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    std::string chosen = dialog.ConnectString();
    // Whatever else the caller asked for (a user name, options) comes along,
    // unless it chose a data source of its own that the user replaced.
    const bool bChooses = ConnectValue(connect, "DSN") || ConnectValue(connect, "DRIVER") ||
                          ConnectValue(connect, "FILEDSN");
    if (!bChooses) {
        chosen += connect;
    }
    return chosen;
}

std::optional<LoginAnswer> CQtConnectionPrompt::AskLogin(const std::string& target,
                                                         const std::string& user,
                                                         const std::string& driverMessage) {
    return OnGuiThread([&] {
        CLoginDlg dialog(ToQ(target), ToQ(user), ToQ(driverMessage), GetDefaultOwner());
        std::optional<LoginAnswer> answer;
        if (RunModal(dialog) == QDialog::Accepted) {
            answer = LoginAnswer{FromQ(dialog.User()), FromQ(dialog.Password())};
        }
        dialog.ClearPassword();
        return answer;
    });
}

}  // namespace kestrel
