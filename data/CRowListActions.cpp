#include "data/CRowListActions.h"

#include <QAction>
#include <QWidget>

#include "data/CRowListView.h"
#include "framework/ui/CCommandState.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/RowText.h"

namespace kestrel {

CRowListActions::CRowListActions(QWidget& page, CRowListView& list, const CHandlers& handlers)
    : m_page(page), m_list(list) {
    // Find: Ctrl+F, F3 and Shift+F3 wherever the focus is in the window while
    // the page shows (a page hidden behind another takes no keys).
    auto* pFind = new QAction(QStringLiteral("&Find..."), &m_page);
    pFind->setObjectName(QStringLiteral("kestrelFind"));
    pFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    pFind->setShortcutContext(Qt::WindowShortcut);
    pFind->setShortcutVisibleInContextMenu(true);
    Connect(pFind, &QAction::triggered, &m_page, handlers.find, HandlerKind::Command);
    m_page.addAction(pFind);
    for (const bool bForward : {true, false}) {
        auto* pAction = new QAction(
            bForward ? QStringLiteral("Find next") : QStringLiteral("Find previous"), &m_page);
        pAction->setShortcut(bForward ? QKeySequence(Qt::Key_F3)
                                      : QKeySequence(Qt::SHIFT | Qt::Key_F3));
        pAction->setShortcutContext(Qt::WindowShortcut);
        Connect(
            pAction, &QAction::triggered, &m_page,
            [findNext = handlers.findNext, bForward] { findNext(bForward); }, HandlerKind::Command);
        m_page.addAction(pAction);
    }

    // Copy, Export and Delete from the list's keys and its context menu.
    AddCopyCommands(m_list);
    AddSeparator();
    m_pExport = Add("&Export rows...", QKeySequence(), handlers.exportRows);
    m_pDelete = Add("&Delete record", QKeySequence(QKeySequence::Delete), handlers.deleteRecord);
    m_pDelete->setObjectName(QStringLiteral("kestrelDeleteRecord"));
    // The commands for values.
    AddSeparator();
    m_pEditRecord = Add("Edit &record...", QKeySequence(Qt::Key_Return), handlers.editRecord);
    m_pEditRecord->setObjectName(QStringLiteral("kestrelEditRecord"));
    // Enter on the keypad too.
    m_pEditRecord->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_pSetToNull =
        Add("Set to &NULL", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), handlers.setToNull);
    m_pLoadValue = Add("&Load value from file...", QKeySequence(), handlers.loadValue);
    m_pUndo = Add("&Undo change", QKeySequence(QKeySequence::Undo), handlers.undoChange);
    Add("Sa&ve value to file...", QKeySequence(), handlers.saveValue);
    // Find... in the rows' menu as well, and the filter line from the keyboard.
    AddSeparator();
    m_list.addAction(pFind);
    Add("Fil&ter this column", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
        handlers.filterColumn);
}

QAction* CRowListActions::Add(const char* lpszText, const QKeySequence& keys,
                              std::function<void()> handler) {
    auto* pAction = new QAction(QString::fromUtf8(lpszText), &m_list);
    if (!keys.isEmpty()) {
        pAction->setShortcut(keys);
        pAction->setShortcutContext(Qt::WidgetShortcut);
        pAction->setShortcutVisibleInContextMenu(true);
    }
    Connect(pAction, &QAction::triggered, &m_page, std::move(handler), HandlerKind::Command);
    m_list.addAction(pAction);
    return pAction;
}

void CRowListActions::AddSeparator() {
    auto* pSeparator = new QAction(&m_list);
    pSeparator->setSeparator(true);
    m_list.addAction(pSeparator);
}

void CRowListActions::UpdateCommands(const CCommandState& state) {
    m_pEditRecord->setEnabled(state.IsEnabled(ECommand::EditRecord));
    m_pSetToNull->setEnabled(state.IsEnabled(ECommand::ChangeValue));
    m_pLoadValue->setEnabled(state.IsEnabled(ECommand::ChangeValue));
    m_pUndo->setEnabled(state.IsEnabled(ECommand::UndoChange));
    m_pDelete->setEnabled(state.IsEnabled(ECommand::DeleteRecord));
    m_pExport->setEnabled(state.IsEnabled(ECommand::ExportRows));
}

}  // namespace kestrel
