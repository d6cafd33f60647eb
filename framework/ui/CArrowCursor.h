#pragma once
// While a modal dialog or message box runs under a wait cursor, the user sees
// the normal arrow; the wait cursor returns when the box closes.

namespace kestrel {

class CArrowCursor {
public:
    CArrowCursor();
    ~CArrowCursor();
    CArrowCursor(const CArrowCursor&) = delete;
    CArrowCursor& operator=(const CArrowCursor&) = delete;

private:
    bool m_bPushed = false;
};

}  // namespace kestrel
