#pragma once
// What the prompt tests share: the application object, installing a prompt,
// and a modal runner that answers each kind of dialog with a test's function.

#include <QDialog>
#include <functional>

#include "framework/odbc/ConnectionPrompt.h"
#include "framework/ui/prompt/ModalRunner.h"

class QFileDialog;

namespace kestrel {
class CLoginDlg;
class CNewDataSourceDlg;
class CSelectDataSourceDlg;
}  // namespace kestrel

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

// The test's answers; a dialog without one fails the test and is cancelled.
struct DialogScript {
    std::function<int(CSelectDataSourceDlg&)> select;
    std::function<int(CNewDataSourceDlg&)> newSource;
    std::function<int(CLoginDlg&)> login;
    std::function<int(QFileDialog&)> file;
};

// A runner that hands each dialog to the script (which must outlive it).
ModalRunner ScriptedRunner(DialogScript& script);

// Presses OK (or Cancel) the way the button would, and gives the result.
int Accept(QDialog& dialog);
int Reject(QDialog& dialog);

}  // namespace kestrel::test
