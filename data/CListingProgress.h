#pragma once
// Feedback while the Data page lists rows, on the user-interface thread: when
// listing has taken longer than a short delay, a modal progress dialog shows
// the rows read so far and offers Cancel. The listing calls IsDue after each
// row (cheap) and Update when it is due; Update lets the user interface run and
// says whether the user has cancelled.
//
// The policy (delay, rows between updates, clock, a hook after each update) is
// replaceable, so a test can have the dialog show at once and press Cancel
// after a given number of rows without real time passing.

#include <QPointer>
#include <QProgressDialog>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "framework/ui/CArrowCursor.h"

class QWidget;

namespace kestrel {

class CListingProgress {
public:
    using Clock = std::chrono::steady_clock;

    // The dialog shows once listing has taken `delay`. It is then updated (and
    // the user interface runs) when `nStepRows` more rows have been read and
    // `interval` has passed since the last update, or when `maxInterval` has
    // passed whatever the rows: a few times a second, also for slow rows.
    struct CPolicy {
        std::chrono::milliseconds delay{500};
        long nStepRows = 2048;
        std::chrono::milliseconds interval{200};
        std::chrono::milliseconds maxInterval{500};
        std::function<Clock::time_point()> now;  // empty: the steady clock
        // Runs after each update, while the dialog shows (tests press Cancel here).
        std::function<void(QProgressDialog&, long nRows)> onUpdate;
    };

    // Sets the policy of every later listing; returns the previous one.
    static CPolicy SetPolicy(CPolicy policy);

    // pOwner: a widget of the window the dialog belongs to (nullptr: the main window).
    explicit CListingProgress(QWidget* pOwner);
    ~CListingProgress();
    CListingProgress(const CListingProgress&) = delete;
    CListingProgress& operator=(const CListingProgress&) = delete;

    // After each row: true when the dialog should be shown or updated now.
    bool IsDue(long nRows) {
        if (--m_nUntilCheck > 0) {
            return false;
        }
        m_nUntilCheck = m_nCheckRows;
        return CheckClock(nRows);
    }
    // Shows or updates the dialog with the rows read and processes pending
    // events. False when the user has cancelled.
    bool Update(long nRows);

private:
    Clock::time_point Now() const;
    // The look at the clock behind IsDue.
    bool CheckClock(long nRows);

    CPolicy m_policy;
    QPointer<QWidget> m_pOwner;
    Clock::time_point m_start;
    Clock::time_point m_lastUpdate;
    long m_nLastUpdateRows = 0;
    long m_nCheckRows = 64;  // rows between looks at the clock
    long m_nUntilCheck = 64;
    std::unique_ptr<QProgressDialog> m_pDialog;
    std::optional<CArrowCursor> m_arrow;  // the arrow over the dialog, under a wait cursor
};

}  // namespace kestrel
