#pragma once
// Shows the wait cursor for the guard's lifetime; always taken down, also when
// an exception leaves the scope. Guards nest.

namespace kestrel {

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bShown = false;
};

}  // namespace kestrel
