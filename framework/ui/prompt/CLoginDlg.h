#pragma once
// "Login": the driver refused the login; the user gives a user name and a
// password (masked) to try again, or cancels. The driver's own words are
// shown, so a wrong password is told apart from a server that is down.

#include <QDialog>

class QLineEdit;

namespace kestrel {

class CLoginDlg : public QDialog {
    Q_OBJECT

public:
    CLoginDlg(const QString& target, const QString& user, const QString& driverMessage,
              QWidget* parent);

    QString Target() const { return m_strTarget; }
    QString DriverMessage() const { return m_strDriverMessage; }
    QString User() const;
    void SetPassword(const QString& password);
    QString Password() const;
    // Empties the password field, so the password does not outlive its use.
    void ClearPassword();

private:
    QString m_strTarget;
    QString m_strDriverMessage;
    QLineEdit* m_pUserEdit;
    QLineEdit* m_pPasswordEdit;
};

}  // namespace kestrel
