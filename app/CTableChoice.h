#pragma once
// The main view's table list (combo 1001) and the table it shows. The tables
// of the connection are listed (the SQL page gets their names); the table
// chosen is opened once and each page gets what it shows. The list is read
// again after Refresh tables and after the SQL page changed the catalog: the
// table chosen before stays chosen while it is still listed, else nothing of
// it stays on show. A table just made is chosen; Delete and Empty act on the
// chosen table. Whenever what is chosen changes, the view's commands and the
// hint over its pages follow.

#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "db/COpenTable.h"
#include "db/CTableName.h"

namespace kestrel {

class CComboBox;
class CDataPage;
class CFieldsPage;
class CFormWindow;
class CIndicesPage;
class CMODBC;
class CSqlPage;

class CTableChoice {
public:
    // The pages that show the chosen table, and the SQL page, which gets the
    // names of the tables listed.
    struct CPages {
        CFieldsPage& fields;
        CIndicesPage& indices;
        CDataPage& data;
        CSqlPage& sql;
    };
    // What the choice tells the view that holds it.
    struct CView {
        std::function<void()> updateCommands;  // the command state changed
        std::function<void()> updateHint;      // what shows over the pages changed
    };

    // form: the view, which holds combo 1001 (and owns the questions).
    CTableChoice(CMODBC& db, CFormWindow& form, CPages pages, CView view);

    // Control 1001, bound at the first initial update (nullptr before).
    void Bind(CComboBox* pCombo) { m_pCombo = pCombo; }
    CComboBox* GetCombo() const { return m_pCombo; }

    // A table is chosen and its pages show.
    bool IsChosen() const { return m_bChosen; }
    // A table is chosen or none is (the commands and the hint follow).
    void EnableTableCommands(bool bEnable);
    // The chosen table as it was opened (empty while none is shown).
    const COpenTable& GetOpenTable() const { return m_table; }
    // The table chosen in the list, as the catalog listed it; nothing when
    // none is chosen.
    std::optional<CTableName> Selected() const;
    // The text of the entry whose table is shown; empty when none is.
    std::string ShownText() const;

    // Lists the tables of the connection, none chosen.
    void Fill();
    // The connection goes: the list is emptied and the table opened let go.
    void Forget();
    // The table selected in the list is chosen: opened once, each page
    // reloaded. With changes pending on the rows, asks first; Cancel keeps
    // the table chosen before.
    void Choose();
    // Chooses the entry shown as text, when the list has it.
    void ChooseShown(const std::string& text);
    // Chooses a table just made under the name the user typed: as typed,
    // else as the data source folded its case, else without its quotes; with
    // none listed, nothing is chosen.
    void ChooseNew(const std::string& typed);

    // Create...: the new table's dialog; the table made is listed and chosen.
    void Create();
    // Delete and Empty: after changes not saved and a question (No the
    // default), the chosen table is dropped (and the list read again), or
    // its rows are deleted (and its Data page emptied).
    void Delete();
    void Empty();

    // Refresh tables: the tables are listed again; the chosen one stays
    // chosen, with its pages as they are, while it is listed. Returns the
    // table chosen before when it is gone (nothing is chosen then).
    std::optional<CTableName> Relist();
    // The SQL page ran these statements of CREATE, DROP or ALTER: the list is
    // read again and the chosen table chosen again, its pages read again when
    // a statement names it (gone: the pages are emptied).
    void OnSchemaChanged(const QStringList& statements);

private:
    // The entry that lists the same table (the same identity); -1 when none does.
    int EntryOf(const CTableName& table) const;
    // The chosen table once changes not saved may go before `what` and the
    // user said Yes to lpszQuestion (its %s the name shown); nothing when the
    // changes stay, no table is chosen or the answer was No.
    std::optional<CTableName> ConfirmSelected(const std::string& what, const char* lpszQuestion);
    // Nothing is chosen: the table opened is let go.
    void LetGoOfTable();
    void ClearPages();

    CMODBC& m_db;
    CFormWindow& m_form;
    CPages m_pages;
    CView m_view;
    CComboBox* m_pCombo = nullptr;
    COpenTable m_table;      // the chosen table as it was opened
    bool m_bChosen = false;  // a table is chosen and its pages shown
    int m_nShownEntry = -1;  // the entry of the table shown
};

}  // namespace kestrel
