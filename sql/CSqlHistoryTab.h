#pragma once
// The SQL page's History tab: every statement run (CSqlHistory, kept in a
// file of the user's), newest first, with a search box that hides the
// entries that do not hold its text; "Open in editor" (or a double click)
// puts an entry's statement into the editor, "Clear history..." forgets
// them all. Ctrl+Up and Ctrl+Down in the editor step through the
// statements; past the newest, the text there was before comes back.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>

#include "sql/CSqlHistory.h"

namespace kestrel {

class CListCtrl;
class CSqlEditor;

class CSqlHistoryTab : public QWidget {
    Q_OBJECT

public:
    // editor: where the history's statements go.
    explicit CSqlHistoryTab(CSqlEditor& editor, QWidget* pParent = nullptr);

    // The history file in the user's data folder.
    static std::string HistoryPath();

    // Reads the history file and lists it, the first time only. False
    // (GetHistory().GetError() says why) when it could not be read.
    bool Load();
    void Add(CSqlHistoryEntry entry) { m_history.Add(std::move(entry)); }
    // Writes the history, its folder made first where it is missing; false
    // (GetHistory().GetError()) on failure.
    bool Save();
    // Lists the history again, as the search box asks.
    void FillList();

    // -1 (Ctrl+Up), +1 (Ctrl+Down): the statement before or after the one shown.
    void OnStep(int nStep);
    // The highlighted entry's statement into the editor.
    void OnOpenEntry();
    void OnClear();

    CListCtrl& GetList() { return *m_pList; }
    const CListCtrl& GetList() const { return *m_pList; }
    QLineEdit& GetSearch() { return m_search; }
    const CSqlHistory& GetHistory() const { return m_history; }

private:
    void Filter();

    CSqlEditor& m_editor;
    CListCtrl* m_pList = nullptr;
    QLineEdit m_search;
    QPushButton m_open;
    QPushButton m_clear;

    CSqlHistory m_history;
    bool m_bLoaded = false;
    int m_nStep = -1;  // the entry shown by Ctrl+Up/Down; -1: the user's text
    QString m_draft;   // the user's text while stepping
    bool m_bStepping = false;
};

}  // namespace kestrel
