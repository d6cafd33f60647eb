#pragma once
// The column list of Import rows (CImportDlg): a row for each of the file's
// columns, with its heading and first value, and either the table's column it
// goes into (chosen by the heading's name, or by position without a header;
// "(not imported)" leaves it out) or, for a new table, the new column's name,
// type and size, the type guessed until the user chooses one. From the rows
// come the import's columns, or a message saying what is missing and the
// control to fix.

#include <functional>
#include <string>
#include <vector>

#include "data/CRowImporter.h"

class QLineEdit;
class QObject;
class QWidget;

namespace kestrel {

class CColumnGuess;
class CComboBox;
class CListCtrl;
class CMODBC;
class COpenTable;
struct CColumnDefinition;

class CImportMapping {
public:
    // The controls of a row (nullptr where the row has none).
    struct CRow {
        CComboBox* pInto = nullptr;
        QLineEdit* pName = nullptr;
        CComboBox* pType = nullptr;
        QLineEdit* pSize = nullptr;
        bool bTypeChosen = false;  // the user chose the type: no guess replaces it
    };

    // A name or size as typed, without the blanks and tabs around it.
    static std::string Trimmed(const std::string& text);

    // The rows go into list; changed runs (through the guard, in pContext)
    // when the user changes a row's table column or new column's name.
    CImportMapping(CListCtrl& list, QObject* pContext, std::function<void()> changed);

    // The list anew for the file's columns (their headings, and their first
    // values as shown): into the columns of pInto, or new columns of a new
    // table (pInto nullptr), whose types are those of db's type list.
    // bHeader: the file's columns are matched to the table's by heading.
    void Fill(CMODBC& db, const std::vector<std::string>& headings,
              const std::vector<std::string>& firstShown, const COpenTable* pInto, bool bHeader);
    const CRow* GetRow(int nRow) const;
    // True when a column is to be imported (a table's column chosen, or a new one named).
    bool HasAny() const;
    // Types and sizes guessed, in the rows whose type the user has not chosen.
    void ShowGuesses(CMODBC& db, const std::vector<CColumnGuess>& guesses);

    // The columns into the table (false: the message says what is missing,
    // and pControl where to fix it).
    bool IntoTable(CMODBC& db, const COpenTable& table, std::vector<CRowImporter::CColumn>& columns,
                   std::string& message, QWidget*& pControl) const;
    // The columns of a new table, and their definitions (false as above).
    bool IntoNewTable(CMODBC& db, std::vector<CRowImporter::CColumn>& columns,
                      std::vector<CColumnDefinition>& definitions, std::string& message,
                      QWidget*& pControl) const;

private:
    CListCtrl& m_list;
    QObject* m_pContext;
    std::function<void()> m_changed;
    std::vector<CRow> m_rows;
};

}  // namespace kestrel
