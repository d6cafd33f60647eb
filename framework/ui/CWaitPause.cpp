#include "framework/ui/CWaitPause.h"

#include <algorithm>

namespace kestrel {

namespace {

// The waits in progress, outermost first (all on the window's thread).
std::vector<CWaitPause::IPausable*>& Waits() {
    static std::vector<CWaitPause::IPausable*> waits;
    return waits;
}

}  // namespace

CWaitPause::CWaitPause() : m_paused(Waits()) {
    for (IPausable* pWait : m_paused) {
        pWait->Pause();
    }
}

CWaitPause::~CWaitPause() {
    // Innermost first; a wait that ended meanwhile has unregistered.
    for (auto it = m_paused.rbegin(); it != m_paused.rend(); ++it) {
        const std::vector<IPausable*>& waits = Waits();
        if (std::find(waits.begin(), waits.end(), *it) != waits.end()) {
            (*it)->Resume();
        }
    }
}

void CWaitPause::Register(IPausable* pWait) {
    Waits().push_back(pWait);
}

void CWaitPause::Unregister(IPausable* pWait) {
    std::vector<IPausable*>& waits = Waits();
    waits.erase(std::remove(waits.begin(), waits.end(), pWait), waits.end());
}

}  // namespace kestrel
