#pragma once
// Calls made from a worker thread that must run on the user interface's
// thread (message boxes, the connection prompt): they run there while the
// worker waits, and their result or exception comes back. They are prompts:
// while one runs, the window's waits for driver work pause (CWaitPause), so
// no progress dialog covers it and no input to it is dropped.

#include <QCoreApplication>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>

#include "framework/ui/CWaitPause.h"
#include "framework/ui/QueuedCall.h"

namespace kestrel {

inline bool IsGuiThread() {
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

template <class F>
auto OnGuiThread(F f) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (IsGuiThread()) {
        const CWaitPause pause;
        return f();
    }
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
        CallBlocking(QCoreApplication::instance(), [&] {
            const CWaitPause pause;
            try {
                f();
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<R> result;
        CallBlocking(QCoreApplication::instance(), [&] {
            const CWaitPause pause;
            try {
                result.emplace(f());
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}

}  // namespace kestrel
