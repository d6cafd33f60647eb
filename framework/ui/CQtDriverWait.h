#pragma once
// How the window waits for driver work: it keeps painting while the work runs
// on its connection's worker; the wait cursor shows at once and input to the
// windows that were open is not taken (nor kept to be replayed later); after
// about half a second a progress dialog names the work and offers Cancel.
// Cancel asks the data source to stop; when it has not answered a second
// later (or the work cannot be cancelled, as connecting), the window stops
// waiting and the work is left to end on its own.

#include <QString>
#include <chrono>
#include <functional>

#include "framework/odbc/DriverWork.h"

class QProgressDialog;

namespace kestrel {

class CQtDriverWait final : public IDriverWait {
public:
    struct CPolicy {
        std::chrono::milliseconds delay{500};   // until the progress dialog shows
        std::chrono::milliseconds grace{1000};  // after Cancel, until the wait is given up
        // Runs when the progress dialog has shown (tests press Cancel here).
        std::function<void(QProgressDialog&)> onShown;
    };

    // Sets the policy of every later wait; returns the previous one.
    static CPolicy SetPolicy(CPolicy policy);

    // Installs the waiter for the life of the object.
    CQtDriverWait();
    ~CQtDriverWait() override;
    CQtDriverWait(const CQtDriverWait&) = delete;
    CQtDriverWait& operator=(const CQtDriverWait&) = delete;

    bool Wait(CDriverTask& task) override;

    // The text the progress dialog shows for a task ("Opening orders...").
    static QString ProgressText(const CDriverTask& task);

private:
    IDriverWait* m_pPrevious;
};

}  // namespace kestrel
