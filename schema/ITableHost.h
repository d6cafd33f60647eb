#pragma once
// What a page asks of the window that hosts it: choose the selected table again,
// which reopens it and refreshes every page. The main view is the host; a page
// finds it among its ancestors (page, tab control, view).

class QWidget;

namespace kestrel {

class ITableHost {
public:
    virtual ~ITableHost() = default;
    virtual void OnSelchangeTable() = 0;
};

// The nearest ancestor of pWidget that hosts tables, or nullptr.
ITableHost* FindTableHost(QWidget* pWidget);

}  // namespace kestrel
