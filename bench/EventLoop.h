#pragma once
// Letting the window's thread run inside a benchmark, as the application's
// event loop does: waiting for events, looking at a condition now and then.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace kestrel::bench {

// Runs the event loop until the condition holds (looked at every nPollMs).
template <class F>
void RunUntil(F condition, int nPollMs = 2) {
    if (condition()) {
        return;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(nPollMs);
    loop.exec();
}

// Runs the event loop for a while.
inline void RunFor(int nMs) {
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kestrel::bench
