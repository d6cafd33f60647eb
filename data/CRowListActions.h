#pragma once
// The Data page's commands on the rows' keys and in their context menu: Copy
// and Copy with headings, Export rows..., Delete record (the Delete key), Edit
// record... (Enter), Set to NULL, Load value from file..., Undo change, Save
// value to file..., Find... and Filter this column; and Find, Find next (F3)
// and Find previous (Shift+F3) wherever the focus is in the window while the
// page shows. Each runs its handler through the guard, as a command; which can
// be used follows the command state.

#include <QKeySequence>
#include <functional>

class QAction;
class QWidget;

namespace kestrel {

class CRowListView;
struct CCommandState;

class CRowListActions {
public:
    // What each command does.
    struct CHandlers {
        std::function<void()> exportRows;
        std::function<void()> deleteRecord;
        std::function<void()> editRecord;
        std::function<void()> setToNull;
        std::function<void()> loadValue;
        std::function<void()> undoChange;
        std::function<void()> saveValue;
        std::function<void()> find;
        std::function<void(bool bForward)> findNext;
        std::function<void()> filterColumn;
    };

    // The commands of list, on the page (whose window takes the Find keys).
    CRowListActions(QWidget& page, CRowListView& list, const CHandlers& handlers);

    void UpdateCommands(const CCommandState& state);

private:
    // A command of the rows' keys (none: the menu only) and menu.
    QAction* Add(const char* lpszText, const QKeySequence& keys, std::function<void()> handler);
    void AddSeparator();

    QWidget& m_page;
    CRowListView& m_list;
    QAction* m_pExport = nullptr;
    QAction* m_pDelete = nullptr;
    QAction* m_pEditRecord = nullptr;
    QAction* m_pSetToNull = nullptr;
    QAction* m_pLoadValue = nullptr;
    QAction* m_pUndo = nullptr;
};

}  // namespace kestrel
