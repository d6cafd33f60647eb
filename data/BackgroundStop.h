#pragma once
// Stopping background work that runs statements (the Data page's listing, the
// SQL page's run), one rule for both: asked to stop, the work ends after the
// row or statement it is at; a statement that waits on the data source is
// cancelled a moment later; work the data source does not let go of (a server
// that does not answer, whose cancel hangs too) is given up waiting for a
// second after the stop, so the page is given back.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace kestrel {

constexpr std::chrono::milliseconds kCancelAfterStop{100};
constexpr std::chrono::milliseconds kAbandonAfterStop{1000};

// Stops the work, waits for it a moment, then cancels its statement: for a
// command that needs the connection (CDatabase::PostBackgroundWork's stop).
template <class Work>
std::function<void()> StopThenCancel(std::shared_ptr<Work> pWork, std::function<void()> cancel) {
    return [pWork = std::move(pWork), cancel = std::move(cancel)] {
        pWork->Stop();
        if (!pWork->WaitForEnd(kCancelAfterStop)) {
            cancel();
        }
    };
}

// After the user's Stop, without holding the window: cancel() once the work
// has not ended kCancelAfterStop later, abandon(work) once it has not ended
// kAbandonAfterStop later. Nothing runs after pContext is gone.
template <class Work>
void FollowStop(QObject* pContext, const std::shared_ptr<Work>& pWork, std::function<void()> cancel,
                std::function<void(const std::shared_ptr<Work>&)> abandon) {
    const std::weak_ptr<Work> weak = pWork;
    QTimer::singleShot(kCancelAfterStop, pContext, [weak, cancel = std::move(cancel)] {
        if (const auto p = weak.lock(); p && p->IsRunning()) {
            cancel();
        }
    });
    QTimer::singleShot(kAbandonAfterStop, pContext, [weak, abandon = std::move(abandon)] {
        if (const auto p = weak.lock(); p && p->IsRunning()) {
            abandon(p);
        }
    });
}

}  // namespace kestrel
