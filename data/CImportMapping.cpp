/*
 * Builds the grid that pairs a file's columns with a table's columns, and turns the user's choices
 * into the column list an import runs on. Fill must come first: it makes the cell widgets and
 * records them in m_rows, one entry per file column, and the other row methods read the choices
 * straight back from those widgets. Guesses may then arrive through ShowGuesses, which passes over
 * rows whose type the user has set. At the end IntoTable or IntoNewTable, whichever matches the
 * way Fill was called, checks the rows in order and stops at the first one it must refuse.
 */
#include "data/CImportMapping.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <set>

#include "data/CColumnGuess.h"
#include "db/CMODBC.h"
#include "db/COpenTable.h"
#include "db/ColumnSql.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// Entry 0 of each table column box, so entry n stands for the table's column n - 1 and a selection
// of 0 or below means left out.
const char* const kNotImported = "(not imported)";

}  // namespace

std::string CImportMapping::Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Empty or all-blank text ends here; going on would call substr with npos, which throws.
    // Otherwise, for " a b" and a tab, first is 1 and the last kept character is at 3, so 3
    // characters remain: "a b".
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

CImportMapping::CImportMapping(CListCtrl& list, QObject* pContext, std::function<void()> changed)
    : m_list(list), m_pContext(pContext), m_changed(std::move(changed)) {}

// The pointer is into m_rows, so it is good only until the next Fill.
const CImportMapping::CRow* CImportMapping::GetRow(int nRow) const {
    return nRow >= 0 && nRow < static_cast<int>(m_rows.size())
               ? &m_rows[static_cast<std::size_t>(nRow)]
               : nullptr;
}

void CImportMapping::Fill(CMODBC& db, const std::vector<std::string>& headings,
                          const std::vector<std::string>& firstShown, const COpenTable* pInto,
                          bool bHeader) {
    const bool bNew = pInto == nullptr;
    CListCtrl* pList = &m_list;
    // The widgets in the cells go with the rows.
    pList->DeleteAllItems();
    // The two layouts have different numbers of columns, so the old ones all go before either is
    // inserted.
    while (pList->GetColumnCount() > 0) {
        pList->DeleteColumn(0);
    }
    // Fresh entries clear the old widget pointers and chosen marks. The vector gets its full size
    // here, so the row references taken in the loop below stay valid.
    m_rows.assign(headings.size(), CRow());
    // The last column takes what the others leave, with or without a scroll bar.
    const int w = pList->GetClientWidth() - pList->verticalScrollBar()->sizeHint().width();
    pList->horizontalHeader()->setStretchLastSection(true);
    if (bNew) {
        pList->InsertColumn(0, "File column", CListCtrl::ColumnFormat::Left, w / 5);
        pList->InsertColumn(1, "First value", CListCtrl::ColumnFormat::Left, w / 5);
        pList->InsertColumn(2, "New column", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(3, "Type", CListCtrl::ColumnFormat::Left, w / 5);
        // The remainder takes up what the integer divisions lose: a width of 403 gives 80, 80, 100
        // and 80, and leaves 63.
        pList->InsertColumn(4, "Size", CListCtrl::ColumnFormat::Left, w - 3 * (w / 5) - w / 4);
    } else {
        pList->InsertColumn(0, "File column", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(1, "First value", CListCtrl::ColumnFormat::Left, w / 4);
        pList->InsertColumn(2, "Into column", CListCtrl::ColumnFormat::Left, w / 2);
    }
    const std::vector<std::string> columns =
        pInto != nullptr ? pInto->GetColumnNames() : std::vector<std::string>();
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const int nRow = pList->InsertItem(static_cast<int>(i), headings[i]);
        // Not bounds-checked: firstShown must hold a value for each heading.
        pList->SetItemText(nRow, 1, firstShown[i]);
        CRow& row = m_rows[i];
        if (!bNew) {
            // By the heading's name, else (no header) by position.
            row.pInto = new CComboBox;
            row.pInto->AddString(kNotImported);
            int nChoice = 0;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                row.pInto->AddString(columns[c]);
                if (bHeader ? EqualsNoCase(columns[c], headings[i]) : c == i) {
                    // The first match wins, and no match leaves 0, the not imported entry. Without
                    // a header, the file's third column gets entry 3, or 0 if the table has only
                    // two columns.
                    nChoice = nChoice == 0 ? static_cast<int>(c) + 1 : nChoice;
                }
            }
            row.pInto->SetCurSel(nChoice);
            pList->setCellWidget(nRow, 2, row.pInto);
            // Connected after the selection is set, so filling the box does not itself run
            // m_changed.
            Connect(row.pInto, &CComboBox::selChange, m_pContext, m_changed);
            continue;
        }
        row.pName = new QLineEdit(ToQ(headings[i]));
        row.pName->setMaxLength(1024);
        pList->setCellWidget(nRow, 2, row.pName);
        row.pType = new CComboBox;
        row.pType->SetSorted(true);
        CListTarget types(row.pType);
        db.FillTypeList(types);
        pList->setCellWidget(nRow, 3, row.pType);
        row.pSize = new QLineEdit;
        pList->setCellWidget(nRow, 4, row.pSize);
        Connect(row.pName, &QLineEdit::textChanged, m_pContext, m_changed);
        // What the user chooses stays chosen, whatever the guess finds later.
        Connect(row.pType, &CComboBox::selChange, m_pContext,
                [this, i] { m_rows[i].bTypeChosen = true; });
        // textEdited, unlike textChanged, is not emitted by setText, so ShowGuesses can write a
        // size without marking the row as chosen.
        Connect(row.pSize, &QLineEdit::textEdited, m_pContext,
                [this, i] { m_rows[i].bTypeChosen = true; });
    }
    pList->verticalHeader()->setDefaultSectionSize(
        std::max(pList->verticalHeader()->defaultSectionSize(),
                 bNew || !m_rows.empty() ? QComboBox().sizeHint().height() : 0));
}

bool CImportMapping::HasAny() const {
    bool bAny = false;
    for (const CRow& row : m_rows) {
        bAny = bAny || (row.pInto != nullptr && row.pInto->GetCurSel() > 0) ||
               (row.pName != nullptr && !row.pName->text().trimmed().isEmpty());
    }
    return bAny;
}

void CImportMapping::ShowGuesses(CMODBC& db, const std::vector<CColumnGuess>& guesses) {
    for (std::size_t i = 0; i < m_rows.size() && i < guesses.size(); ++i) {
        CRow& row = m_rows[i];
        // Rows that go into an existing table have no type box.
        if (row.pType == nullptr || row.bTypeChosen) {
            continue;
        }
        const CColumnGuess::CType type = guesses[i].Choose(db.GetTypeList());
        // Looked up by text, as the box is sorted and its positions need not be those of the type
        // list.
        row.pType->SetCurSel(row.pType->FindStringExact(-1, type.strType));
        row.pSize->setText(ToQ(type.strSize));
    }
}

// Needs rows filled for this same table, since pInto is used unchecked and the choices index its
// columns. Accepted columns are appended, so the caller passes an empty vector, and after a
// refusal it may hold some of them.
bool CImportMapping::IntoTable(CMODBC& db, const COpenTable& table,
                               std::vector<CRowImporter::CColumn>& columns, std::string& message,
                               QWidget*& pControl) const {
    std::set<int> taken;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int nChoice = m_rows[i].pInto->GetCurSel();
        if (nChoice <= 0) {
            continue;
        }
        const std::string column = table.GetColumnNames().at(static_cast<std::size_t>(nChoice - 1));
        // insert reports false for a choice an earlier row already took, so the later row of the
        // two is the one pointed at.
        if (!taken.insert(nChoice).second) {
            message =
                FormatText("The table's column %s takes only one of the file's columns.", {column});
            pControl = m_rows[i].pInto;
            return false;
        }
        // i is the column's place in the file, not among those chosen: with the second of three
        // left out, the indexes are 0 and 2.
        columns.push_back({column, db.ExactSqlName(column), i});
    }
    if (columns.empty()) {
        message = "Choose the table's column for one of the file's columns at least.";
        pControl = &m_list;
        return false;
    }
    return true;
}

// Needs rows filled for a new table and both vectors empty. They grow together, so the same
// position in each describes the same column.
bool CImportMapping::IntoNewTable(CMODBC& db, std::vector<CRowImporter::CColumn>& columns,
                                  std::vector<CColumnDefinition>& definitions, std::string& message,
                                  QWidget*& pControl) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const CRow& row = m_rows[i];
        const std::string name = Trimmed(FromQ(row.pName->text()));
        if (name.empty()) {
            continue;  // the user left this one out
        }
        const std::string type =
            row.pType->GetCurSel() >= 0 ? row.pType->GetLBText(row.pType->GetCurSel()) : "";
        const std::string size = Trimmed(FromQ(row.pSize->text()));
        const auto refuse = [&](std::string text, QWidget* pWhere) {
            message = std::move(text);
            pControl = pWhere;
            return false;
        };
        // Only the columns accepted so far are compared, ignoring case: "ID" followed by "id" is
        // refused at the second.
        for (const CColumnDefinition& other : definitions) {
            if (EqualsNoCase(other.strName, name)) {
                return refuse(FormatText("Two columns are named %s.", {name}), row.pName);
            }
        }
        if (type.empty()) {
            return refuse(FormatText("Choose a type for the column %s.", {name}), row.pType);
        }
        if (!size.empty() && !IsSizeText(size)) {
            return refuse(kSizeTextMessage, row.pSize);
        }
        if (size.empty() && db.TypeRequiresSize(type)) {
            return refuse(
                FormatText("The column %s needs a size: %s takes a length.", {name, type}),
                row.pSize);
        }
        const std::int32_t nMax = db.GetTypeSize(type);
        const long nSize = LeadingInteger(size);
        // An nMax of 0 or less sets no upper limit. With 255, sizes 0 and 300 are refused; with 0,
        // 300 passes.
        if (!size.empty() && db.TypeNeedsSize(type) && (nSize < 1 || (nMax > 0 && nSize > nMax))) {
            return refuse(
                nMax > 0 ? FormatText("The size of the column %s must be between 1 and %s for %s.",
                                      {name, std::to_string(nMax), type})
                         : FormatText("The size of the column %s must be at least 1.", {name}),
                row.pSize);
        }
        // A size typed for a type that needs none is dropped here, though its form was still
        // checked above.
        definitions.push_back({name, type, db.TypeNeedsSize(type) ? size : "", true, false});
        columns.push_back({name, TypedNameForSql(db, name), i});
    }
    if (columns.empty()) {
        message = "Name one column of the new table at least.";
        pControl = &m_list;
        return false;
    }
    return true;
}

}  // namespace kestrel
