#include "framework/ui/prompt/CQtConnectionPrompt.h"

#include <QApplication>
#include <QCursor>

#include "framework/odbc/ConnectString.h"
#include "framework/ui/prompt/CLoginDlg.h"
#include "framework/ui/prompt/CSelectDataSourceDlg.h"

namespace kestrel {

namespace {

// The caller shows the wait cursor while it connects; the user gets the
// ordinary pointer while a dialog waits for an answer.
class CArrowCursorScope {
public:
    CArrowCursorScope() : m_bActive(QApplication::overrideCursor() != nullptr) {
        if (m_bActive) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    CArrowCursorScope(const CArrowCursorScope&) = delete;
    CArrowCursorScope& operator=(const CArrowCursorScope&) = delete;
    ~CArrowCursorScope() {
        if (m_bActive) {
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_bActive;
};

}  // namespace

QWidget* CQtConnectionPrompt::Parent() const {
    return m_pOwner ? m_pOwner.data() : QApplication::activeWindow();
}

std::optional<std::string> CQtConnectionPrompt::SelectDataSource(const std::string& connect) {
    CArrowCursorScope cursor;
    CSelectDataSourceDlg dialog(m_runModal, Parent());
    if (const auto dsn = ConnectValue(connect, "DSN"); dsn && !dsn->empty()) {
        dialog.SelectDataSource(QString::fromLocal8Bit(*dsn));
    }
    if (RunPromptModal(m_runModal, dialog) != QDialog::Accepted) {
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
    CArrowCursorScope cursor;
    CLoginDlg dialog(QString::fromLocal8Bit(target), QString::fromLocal8Bit(user),
                     QString::fromLocal8Bit(driverMessage), Parent());
    const int result = RunPromptModal(m_runModal, dialog);
    std::optional<LoginAnswer> answer;
    if (result == QDialog::Accepted) {
        answer = LoginAnswer{dialog.User().toLocal8Bit().toStdString(),
                             dialog.Password().toLocal8Bit().toStdString()};
    }
    dialog.ClearPassword();
    return answer;
}

}  // namespace kestrel
