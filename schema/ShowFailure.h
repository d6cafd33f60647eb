#pragma once
// How the dialogs and the Fields page send a statement the data source may
// refuse: the error is shown whole, and the caller stays as it is.

#include <QWidget>
#include <utility>

#include "framework/ui/HandlerGuard.h"

namespace kestrel {

// Runs fn. An exception of type E that leaves it is shown as a handler that
// catches shows it (ReportFailure) over pOwner, and false returned.
template <class E, class Fn>
bool RunShowingFailure(QWidget* pOwner, Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const E&) {
        ReportFailure(std::current_exception(), pOwner);
        return false;
    }
}

}  // namespace kestrel
