#pragma once
// What a page asks of the window that hosts it: choose the selected table again,
// which reopens it and refreshes every page; and, before a change that lists
// the rows again, whether changes not saved yet may go. The main view is the
// host; a page finds it among its ancestors (page, tab control, view).

#include <string>

class QWidget;

namespace kestrel {

class ITableHost {
public:
    virtual ~ITableHost() = default;
    virtual void OnSelchangeTable() = 0;
    // With changes pending on the rows, asks Save, Discard or Cancel before
    // what (" adding a field"); false: the page does nothing.
    virtual bool ConfirmLeavingChanges(const std::string& what) = 0;
};

// The nearest ancestor of pWidget that hosts tables, or nullptr.
ITableHost* FindTableHost(QWidget* pWidget);

}  // namespace kestrel
