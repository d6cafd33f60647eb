/*
 * Shows why a login was refused and takes a user name and password for another try. The
 * constructor builds the whole dialog; OK and Cancel only close it, without checking the fields.
 * The caller runs it, reads User and Password after an acceptance, and then calls ClearPassword,
 * since closing the dialog leaves the field filled.
 */
#include "framework/ui/prompt/CLoginDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrel {

// The keyboard focus starts where input is missing: in the user name when none is given, otherwise
// in the password. The message is trimmed on storing, so one made of blanks counts as empty.
CLoginDlg::CLoginDlg(const QString& target, const QString& user, const QString& driverMessage,
                     QWidget* parent)
    : QDialog(parent), m_strTarget(target), m_strDriverMessage(driverMessage.trimmed()) {
    setWindowTitle("Login");

    auto* targetLabel = new QLabel(this);
    targetLabel->setObjectName("targetLabel");
    // Set before the text: by default a QLabel guesses the format and could take a name with tags
    // in it for rich text.
    targetLabel->setTextFormat(Qt::PlainText);
    targetLabel->setWordWrap(true);
    targetLabel->setText(target.isEmpty() ? "Log in to the data source"
                                          : "Log in to \"" + target + "\"");
    QFont bold = targetLabel->font();
    bold.setBold(true);
    targetLabel->setFont(bold);
    auto* refusedLabel = new QLabel("The login was not accepted. The driver says:", this);

    // The driver's words, selectable so they can be copied into a search or a report.
    auto* messageLabel = new QLabel(this);
    messageLabel->setObjectName("driverMessageLabel");
    // Shows the driver's message literally, even if it contains something that looks like markup.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel->setFrameShape(QFrame::StyledPanel);
    messageLabel->setMargin(6);
    messageLabel->setText(m_strDriverMessage.isEmpty() ? "(no reason given)" : m_strDriverMessage);
    // A label that wraps its words can shrink to a very narrow column; this keeps the message
    // readable.
    messageLabel->setMinimumWidth(380);

    m_pUserEdit = new QLineEdit(user, this);
    m_pUserEdit->setObjectName("userEdit");
    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("passwordEdit");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    // The echo mode only masks the display; these hints ask input methods not to predict or store
    // what is typed.
    m_pPasswordEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                         Qt::ImhSensitiveData);
    auto* form = new QFormLayout;
    form->addRow("&User name:", m_pUserEdit);
    form->addRow("&Password:", m_pPasswordEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(targetLabel);
    layout->addSpacing(4);
    layout->addWidget(refusedLabel);
    layout->addWidget(messageLabel);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Keeps the dialog from being made smaller than its contents need, however long the message
    // is.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLoginDlg::reject);

    (user.isEmpty() ? m_pUserEdit : m_pPasswordEdit)->setFocus();
    // Comes last, because the height hint depends on all the rows added above.
    resize(460, sizeHint().height());
}

QString CLoginDlg::User() const {
    return m_pUserEdit->text().trimmed();
}

void CLoginDlg::SetPassword(const QString& password) {
    m_pPasswordEdit->setText(password);
}

// Unlike the user name it is not trimmed, as blanks can be part of a password.
QString CLoginDlg::Password() const {
    return m_pPasswordEdit->text();
}

void CLoginDlg::ClearPassword() {
    m_pPasswordEdit->clear();
}

}  // namespace kestrel
