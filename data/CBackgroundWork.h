#pragma once
// Work in the background, as the thread that started it sees it: the sink
// the work hands on to (on the worker), the request to stop, and its end.
// Detach waits for a hand-off under way; after it, nothing more reaches the
// sink. The Data page's listing and the SQL page's run are such work.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace kestrel {

template <class Sink>
class CBackgroundWork {
public:
    // Where what the work hands on goes (before it runs).
    void SetSink(Sink sink) {
        const std::lock_guard lock(m_mutex);
        m_sink = std::move(sink);
    }
    // Forgets the sink: nothing more is handed on.
    void Detach() {
        const std::lock_guard lock(m_mutex);
        m_sink = Sink();
    }
    // Asks the work to stop; safe from any thread.
    void Stop() { m_bStop = true; }
    bool IsStopping() const { return m_bStop; }
    // True until the work has ended.
    bool IsRunning() const { return !m_bEnded; }
    // Waits until the work has ended, at most the time given; true when it has.
    bool WaitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_endedCondition.wait_for(lock, timeout, [this] { return m_bEnded.load(); });
    }

protected:
    // Calls hand with the sink, which Detach does not take away meanwhile.
    template <class F>
    void WithSink(F&& hand) {
        const std::lock_guard lock(m_mutex);
        hand(m_sink);
    }
    // The work's last hand-off; then it has ended (WaitForEnd returns).
    template <class F>
    void EndWithSink(F&& hand) {
        {
            const std::lock_guard lock(m_mutex);
            hand(m_sink);
            m_bEnded = true;
        }
        m_endedCondition.notify_all();
    }

private:
    std::mutex m_mutex;  // guards the sink against Detach
    std::condition_variable m_endedCondition;
    Sink m_sink;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnded{false};
};

}  // namespace kestrel
