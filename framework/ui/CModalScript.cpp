/*
 * Runs a dialog through the installed script, or rejects it on the offscreen platform, or else
 * hands it to exec. Run takes one queued hook per dialog and yields either the dialog's own result
 * or the hook's.
 */
#include "framework/ui/CModalScript.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <cstdio>

#include "framework/ui/CArrowCursor.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {
CModalScript* g_pCurrent = nullptr;
}

int RunModal(QDialog& dialog) {
    const CArrowCursor arrow;
    if (CModalScript* script = CModalScript::Current()) {
        return script->Run(dialog);
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s: unanswered modal dialog\n", FromQ(dialog.windowTitle()).c_str());
        dialog.reject();
        return dialog.result();
    }
    return dialog.exec();
}

// Scripts form a stack through m_pPrevious, so they must be destroyed in the reverse order of
// their creation.
CModalScript::CModalScript() : m_pPrevious(g_pCurrent) {
    g_pCurrent = this;
}

CModalScript::~CModalScript() {
    g_pCurrent = m_pPrevious;
}

CModalScript* CModalScript::Current() {
    return g_pCurrent;
}

CModalScript& CModalScript::Then(Hook hook) {
    m_hooks.push_back(std::move(hook));
    return *this;
}

int CModalScript::Run(QDialog& dialog) {
    m_captions.push_back(FromQ(dialog.windowTitle()));
    if (m_hooks.empty()) {
        ++m_nUnexpected;
        dialog.reject();
        return dialog.result();
    }
    // Taken off the queue before it runs, so that a dialog opened inside the hook gets the next
    // one.
    Hook hook = std::move(m_hooks.front());
    m_hooks.pop_front();

    // The signal tells an ended dialog from one merely left open: a hook that returns 5 without
    // ending it gives 5, but after reject() the result is the dialog's.
    bool bEnded = false;
    const auto connection =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&bEnded] { bEnded = true; });
    dialog.show();
    const int returned = hook(dialog);
    QObject::disconnect(connection);
    if (bEnded) {
        return dialog.result();
    }
    dialog.hide();
    return returned;
}

bool CModalScript::Press(QDialog& dialog, int nID) {
    QAbstractButton* button = nullptr;
    if (auto* pDialog = dynamic_cast<CDialog*>(&dialog)) {
        button = qobject_cast<QAbstractButton*>(pDialog->GetDlgItem(nID));
    } else {
        button = dialog.findChild<QAbstractButton*>(QString::number(nID));
    }
    if (button != nullptr) {
        button->click();
    }
    return !dialog.isVisible();
}

}  // namespace kestrel
