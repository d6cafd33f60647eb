#pragma once
// Every handler of a user action runs through this guard: an exception that
// leaves it is reported here (the top-level report) and goes no further, so it
// never unwinds through Qt's own frames. CApplication::notify is the backstop.

#include <QObject>
#include <exception>

class QWidget;
#include <type_traits>
#include <utility>

namespace kestrel {

enum class HandlerKind {
    Command,       // a menu command or keyboard shortcut
    Notification,  // a control's notification or a toolbar button
    Other,         // any other message (initialisation, size, paint ...)
};

// The top-level report of one exception:
// - the user-cancel exception: nothing;
// - lack of memory (CMemoryException, std::bad_alloc): its message, warning
//   icon, system-modal;
// - any other exception with a message: that message, stop icon, title "Kestrel";
// - without a message: "Command failed." for a command, "Internal application
//   error." otherwise.
void ReportTopLevel(std::exception_ptr exception, HandlerKind kind) noexcept;

// How a handler that catches a failure shows it: the whole message in an
// error box (exclamation icon) over pOwner's window (nullptr: the main
// window); nothing for the user's own Cancel (the status bar says so) or a
// user-cancel exception. In a catch block: ReportFailure(std::current_exception()).
void ReportFailure(std::exception_ptr failure, QWidget* pOwner = nullptr) noexcept;

// Shows what the command met on its way and left to its handler
// (PendingReports.h): a failure it went on after in a box titled with the
// call that failed, a driver's notice with the information icon.
void ShowPendingReports() noexcept;

// Runs fn; reports an exception that leaves it, then what the command left
// unreported. True when fn ran to its end.
template <class Fn>
bool RunHandler(HandlerKind kind, Fn&& fn) noexcept {
    bool bDone = false;
    try {
        std::forward<Fn>(fn)();
        bDone = true;
    } catch (...) {
        ReportTopLevel(std::current_exception(), kind);
    }
    ShowPendingReports();
    return bDone;
}

// Calls a handler with the signal's arguments when it takes them, else with none.
// A function template of its own: Clang 14 compiles the call without arguments
// too when this choice is written inside Connect's nested lambdas.
template <class Fn, class... Args>
void CallHandler(Fn& fn, Args&&... args) {
    if constexpr (std::is_invocable_v<Fn&, Args...>) {
        fn(std::forward<Args>(args)...);
    } else {
        fn();
    }
}

// Connects a signal to a handler that runs through the guard. The handler takes
// the signal's arguments or none. context ends the connection when destroyed.
template <class Sender, class Signal, class Fn>
QMetaObject::Connection Connect(Sender* pSender, Signal signal, const QObject* pContext, Fn fn,
                                HandlerKind kind = HandlerKind::Notification) {
    return QObject::connect(
        pSender, signal, pContext, [fn = std::move(fn), kind](auto&&... args) mutable {
            RunHandler(kind, [&] { CallHandler(fn, std::forward<decltype(args)>(args)...); });
        });
}

}  // namespace kestrel
