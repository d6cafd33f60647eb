#pragma once
// What the prompt tests share: installing a prompt, a modal-script hook for one
// kind of dialog, and pressing OK or Cancel inside a hook.

#include <QDialog>
#include <utility>

#include "framework/odbc/ConnectionPrompt.h"
#include "framework/ui/CModalScript.h"

namespace kestrel::test {

// The prompt the connections ask while this lives.
class CInstalledPrompt {
public:
    explicit CInstalledPrompt(IConnectionPrompt* prompt)
        : m_pPrevious(SetConnectionPrompt(prompt)) {}
    CInstalledPrompt(const CInstalledPrompt&) = delete;
    CInstalledPrompt& operator=(const CInstalledPrompt&) = delete;
    ~CInstalledPrompt() { SetConnectionPrompt(m_pPrevious); }

private:
    IConnectionPrompt* m_pPrevious;
};

// Presses OK (or Cancel) the way the button would, and gives the result.
int Accept(QDialog& dialog);
int Reject(QDialog& dialog);

// Fails the test for a dialog that came instead of the one expected, and cancels it.
int WrongDialog(QDialog& dialog);

// A hook that answers a Dialog with answer(Dialog&); any other dialog fails the test.
template <class Dialog, class Answer>
CModalScript::Hook For(Answer answer) {
    return [answer = std::move(answer)](QDialog& dialog) mutable {
        auto* typed = qobject_cast<Dialog*>(&dialog);
        return typed != nullptr ? answer(*typed) : WrongDialog(dialog);
    };
}

// Every dialog found its hook and every hook its dialog.
void ExpectAllAnswered(const CModalScript& script);

}  // namespace kestrel::test
