/*
 * Takes a template-built dialog from construction to its result. The constructor builds the
 * controls and wires the OK and Cancel buttons; DoModal then initialises, sets the focus and hands
 * over to RunModal. Buttons and keys lead to the virtual OnOK or OnCancel, whose base versions
 * close through EndDialog, so an override that does not call it keeps the dialog open.
 */
#include "framework/ui/CDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include "framework/ui/CModalScript.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"

namespace kestrel {

CDialog::CDialog(int nTemplateID, QWidget* pParent) : QDialog(pParent) {
    const CDialogTemplate& tmpl = GetDialogTemplate(nTemplateID);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ToQ(tmpl.caption));
    // Comes before the size and button lookups below, which read what it builds.
    m_controls.Build(*this, tmpl);
    setFixedSize(m_controls.GetTemplateSize());
    setSizeGripEnabled(false);

    if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(IDOK))) {
        Connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    }
    if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(IDCANCEL))) {
        Connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    }
}

int CDialog::DoModal() {
    // Only the main window adopts a parentless dialog: it outlives every dialog
    // object, so the dialog is never deleted twice.
    if (parentWidget() == nullptr) {
        if (QWidget* owner = GetMainWindow(); owner != nullptr && owner != this) {
            // The flags are passed on because setParent with a parent alone would turn the dialog
            // into a child widget inside the owner.
            setParent(owner, windowFlags());
        }
    }
    bool bFocusFirst = true;
    // Cleared for each run, so an early end of a previous run cannot end this one.
    m_bEndedEarly = false;
    // A failure in the initialisation is reported; the dialog still opens.
    RunHandler(HandlerKind::Other, [&] { bFocusFirst = OnInitDialog(); });
    if (m_bEndedEarly) {
        return m_nEarlyResult;  // ended by its own initialisation: nothing to run
    }
    if (bFocusFirst) {
        if (QWidget* first = m_controls.FirstTabStop()) {
            first->setFocus(Qt::TabFocusReason);
        }
    }
    return RunModal(*this);
}

void CDialog::EndDialog(int nResult) {
    // Before the dialog shows there is no modal loop for done to stop, so the result is kept for
    // DoModal to return.
    if (!isVisible()) {
        m_bEndedEarly = true;
        m_nEarlyResult = nResult;
    }
    done(nResult);
}

void CDialog::GotoDlgCtrl(QWidget* pControl) {
    if (pControl == nullptr) {
        return;
    }
    pControl->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(pControl)) {
        edit->selectAll();
    }
}

bool CDialog::OnInitDialog() {
    return true;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Does not recurse: OnOK ends in EndDialog, which calls done and not accept.
void CDialog::accept() {
    RunHandler(HandlerKind::Notification, [this] { OnOK(); });
}

void CDialog::reject() {
    RunHandler(HandlerKind::Notification, [this] { OnCancel(); });
}

void CDialog::keyPressEvent(QKeyEvent* pEvent) {
    if (IsPlainEnter(*pEvent)) {
        if (!m_controls.PressDefaultButton()) {
            // No default button: Enter means OK, as in any dialog.
            auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(IDOK));
            if (ok == nullptr) {
                accept();
            } else if (ok->isEnabled() && !ok->isHidden()) {
                ok->click();
            }
        }
        // Enter stops here even when the OK button is disabled or hidden and nothing was pressed,
        // so QDialog's own Enter handling does not run.
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

}  // namespace kestrel
