#pragma once
// While a prompt runs (the login, the data-source chooser, a message box asked
// from driver work), the window's waits for driver work pause: the progress
// dialog hides, input reaches every window again, and the progress dialog's
// delay starts over once the prompt has ended. So a prompt stays usable for
// as long as the user takes, with nothing over it.

#include <vector>

namespace kestrel {

class CWaitPause {
public:
    // What a wait in progress does when a prompt starts and ends.
    class IPausable {
    public:
        virtual ~IPausable() = default;
        virtual void Pause() = 0;
        virtual void Resume() = 0;
    };

    // Pauses the waits in progress (on the window's thread); they resume when
    // the object goes. Waits that start meanwhile (the prompt's own) run as usual.
    CWaitPause();
    ~CWaitPause();
    CWaitPause(const CWaitPause&) = delete;
    CWaitPause& operator=(const CWaitPause&) = delete;

    // A wait in progress, from its start to its end (on the window's thread).
    static void Register(IPausable* pWait);
    static void Unregister(IPausable* pWait);

private:
    std::vector<IPausable*> m_paused;
};

}  // namespace kestrel
