#pragma once
// Modal runs. RunModal runs any QDialog modally (CDialog::DoModal uses it); a
// test installs a CModalScript and queues one hook per expected dialog. A hook
// gets the dialog, already initialised and shown (not modally), drives its
// controls and returns. If the dialog was ended meanwhile (its OK or Cancel
// clicked, EndDialog, done), that result is the run's result; otherwise the
// hook's return value is, and the dialog is hidden without further handling.
// Nested and consecutive dialogs take the hooks in the order they start.

#include <QDialog>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {

// Runs the dialog modally and returns its result. Under a wait cursor the user
// sees the arrow meanwhile. Without a script on the offscreen platform nobody can
// answer: the dialog is rejected at once (as if the user closed it).
int RunModal(QDialog& dialog);

class CModalScript {
public:
    using Hook = std::function<int(QDialog&)>;

    CModalScript();
    ~CModalScript();
    CModalScript(const CModalScript&) = delete;
    CModalScript& operator=(const CModalScript&) = delete;

    // Queues the hook for the next dialog.
    CModalScript& Then(Hook hook);

    // Clicks the push button nID of a dialog built from a template (or, for
    // another dialog, the button whose object name is the number). True when
    // the dialog ended.
    static bool Press(QDialog& dialog, int nID);

    // Captions of the dialogs run so far.
    const std::vector<std::string>& Captions() const { return m_captions; }
    std::size_t Runs() const { return m_captions.size(); }
    // Dialogs that found no hook queued; they were rejected.
    std::size_t Unexpected() const { return m_nUnexpected; }
    std::size_t Pending() const { return m_hooks.size(); }

    // The script installed now, nullptr when none.
    static CModalScript* Current();
    // Runs one dialog through the script.
    int Run(QDialog& dialog);

private:
    std::deque<Hook> m_hooks;
    std::vector<std::string> m_captions;
    std::size_t m_nUnexpected = 0;
    CModalScript* m_pPrevious = nullptr;
};

}  // namespace kestrel
