#pragma once
// Calls a thread hands to another one through Qt's event queue (a worker's
// result, a batch of rows, a prompt for the window's thread). Qt's queue
// orders the call after what the handing thread did before it, and a blocking
// call's end before what the handing thread does after it; but Qt is not
// built with the thread sanitizer, which sees none of Qt's own locks. These
// calls say the same order to it, so that a race it reports between them is
// one of Kestrel's own. In any other build the marks are nothing.

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define KESTREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTREL_TSAN 1
#endif
#endif
#ifdef KESTREL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace kestrel {

// What one thread did before HandOffRelease(p) comes, for the thread
// sanitizer, before what another does after HandOffAcquire(p).
inline void HandOffRelease([[maybe_unused]] const void* pToken) {
#ifdef KESTREL_TSAN
    __tsan_release(const_cast<void*>(pToken));
#endif
}
inline void HandOffAcquire([[maybe_unused]] const void* pToken) {
#ifdef KESTREL_TSAN
    __tsan_acquire(const_cast<void*>(pToken));
#endif
}

namespace detail {

// The last member of a queued call: made once the call is (moved into place),
// taken when it runs, and given back when it has run, for whichever thread
// lets the call go (also one that never ran).
class CHandOffMark {
public:
    CHandOffMark() { HandOffRelease(this); }
    CHandOffMark(const CHandOffMark&) { HandOffRelease(this); }
    CHandOffMark(CHandOffMark&& other) noexcept {
        other.m_bLive = false;
        HandOffRelease(this);
    }
    CHandOffMark& operator=(const CHandOffMark&) = delete;
    CHandOffMark& operator=(CHandOffMark&&) = delete;
    ~CHandOffMark() {
        if (m_bLive) {
            HandOffAcquire(this);
        }
    }
    void Take() const { HandOffAcquire(this); }
    void Give() const { HandOffRelease(this); }

private:
    bool m_bLive = true;
};

template <class F>
struct CHandedOff {
    F f;  // before the mark: moved into place before it
    CHandOffMark mark;

    void operator()() {
        mark.Take();
        struct CGive {
            const CHandOffMark& mark;
            ~CGive() { mark.Give(); }
        } give{mark};
        f();
    }
};

}  // namespace detail

// Queues f to run on the thread of pContext (Qt::QueuedConnection) and
// returns at once; false (f is let go) when pContext is null.
template <class F>
bool PostQueued(QObject* pContext, F f) {
    return QMetaObject::invokeMethod(pContext, detail::CHandedOff<F>{std::move(f), {}},
                                     Qt::QueuedConnection);
}

// Runs f on the thread of pContext, another thread, and waits for its end
// (Qt::BlockingQueuedConnection). f must not throw.
template <class F>
void CallBlocking(QObject* pContext, F f) {
    char back = 0;  // orders f's end before what follows here
    auto call = [&f, &back] {
        f();
        HandOffRelease(&back);
    };
    QMetaObject::invokeMethod(pContext, detail::CHandedOff<decltype(call)>{std::move(call), {}},
                              Qt::BlockingQueuedConnection);
    HandOffAcquire(&back);
}

}  // namespace kestrel
