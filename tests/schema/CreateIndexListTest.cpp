// The Create index dialog's two lists: moving fields between them, their order
// and selection afterwards, and which buttons each state enables.

#include <gtest/gtest.h>

#include "schema/CCreateIndexDlg.h"
#include "tests/schema/SchemaTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// One user action in the dialog.
struct Move {
    // PickAvailable and PickSelected only choose an entry in one of the lists; the moves after
    // them act on that choice. A case therefore lists a pick before a single move, unless an
    // earlier move has already left a selection behind.
    enum Kind {
        PickAvailable,
        PickSelected,
        AddOne,
        RemoveOne,
        AddAll,
        RemoveAll,
        Up,
        Down,
        DblAvailable,
        DblSelected,
        Name
    } kind;
    // Zero-based entry, read only by the two Pick kinds. The other kinds leave it at -1.
    int n = -1;
};

// Gives the parameterised test below its own name; the database, the message recorder and the
// dialog script come from the base fixture.
class CreateIndexLists : public SchemaTest {};

}  // namespace

// Each case opens a fresh dialog, plays its moves inside the modal loop and compares only the
// state they end in, so a wrong state in between shows up only if it changes the end result.
TEST_P(CreateIndexLists, MovesAndEnabling) {
    // The columns are declared out of alphabetical order on purpose: LastName, Age, FirstName must
    // appear as Age, FirstName, LastName, which tells sorting apart from table order.
    Raw().Exec("CREATE TABLE people (LastName VARCHAR(20), Age INTEGER, FirstName TEXT)");
    const COpenTable people = m_db.OpenTable("people");

    using M = Move;
    using L = std::vector<std::string>;
    // For both lists an index of -1 means that no entry is selected.
    struct Case {
        const char* what;
        std::vector<Move> moves;
        L available;
        int nAvailable;  // selected entry of the available list
        // This order counts: the selected list keeps the order in which fields were added. Moving
        // LastName first and then using ">>" gives LastName, Age, FirstName.
        L selected;
        int nSelected;
        // Enabled: ">>", ">", "<<", "<", Up, Down, OK.
        std::vector<bool> enabled;
    };
    const L all = {"Age", "FirstName", "LastName"};
    // After ">" the selection keeps its index, or drops to the new last entry. Taking entry 1 of
    // three leaves LastName at index 1; taking entry 2 leaves only indexes 0 and 1, so 1 is
    // selected. This is why three AddOne moves after a single pick of entry 0 empty the list. "<"
    // treats the selected list the same way.
    const std::vector<Case> cases = {
        {"opened: alphabetical",
         {},
         all,
         -1,
         {},
         -1,
         {true, false, false, false, false, false, false}},
        {"an entry picked",
         {{M::PickAvailable, 0}},
         all,
         0,
         {},
         -1,
         {true, true, false, false, false, false, false}},
        {"> on the middle entry: the next takes its place",
         {{M::PickAvailable, 1}, {M::AddOne}},
         {"Age", "LastName"},
         1,
         {"FirstName"},
         -1,
         {true, true, true, false, false, false, false}},
        {"> on the last entry: the new last is selected",
         {{M::PickAvailable, 2}, {M::AddOne}},
         {"Age", "FirstName"},
         1,
         {"LastName"},
         -1,
         {true, true, true, false, false, false, false}},
        {"> until the list is empty",
         {{M::PickAvailable, 0}, {M::AddOne}, {M::AddOne}, {M::AddOne}},
         {},
         -1,
         all,
         -1,
         {false, false, true, false, false, false, false}},
        {">> appends the rest alphabetically",
         {{M::PickAvailable, 2}, {M::AddOne}, {M::AddAll}},
         {},
         -1,
         {"LastName", "Age", "FirstName"},
         -1,
         {false, false, true, false, false, false, false}},
        {"<< puts every field back in its place",
         {{M::AddAll}, {M::RemoveAll}},
         all,
         -1,
         {},
         -1,
         {true, false, false, false, false, false, false}},
        {"< on the middle entry",
         {{M::AddAll}, {M::PickSelected, 1}, {M::RemoveOne}},
         {"FirstName"},
         -1,
         {"Age", "LastName"},
         1,
         {true, false, true, true, true, false, false}},
        {"< on the last entry",
         {{M::AddAll}, {M::PickSelected, 2}, {M::RemoveOne}},
         {"LastName"},
         -1,
         {"Age", "FirstName"},
         1,
         {true, false, true, true, true, false, false}},
        {"the first of three highlighted",
         {{M::AddAll}, {M::PickSelected, 0}},
         {},
         -1,
         all,
         0,
         {false, false, true, true, false, true, false}},
        {"the last of three highlighted",
         {{M::AddAll}, {M::PickSelected, 2}},
         {},
         -1,
         all,
         2,
         {false, false, true, true, true, false, false}},
        {"one field selected",
         {{M::PickAvailable, 0}, {M::AddOne}, {M::PickSelected, 0}},
         {"FirstName", "LastName"},
         0,
         {"Age"},
         0,
         {true, true, true, true, false, false, false}},
        {"Up",
         {{M::AddAll}, {M::PickSelected, 2}, {M::Up}},
         {},
         -1,
         {"Age", "LastName", "FirstName"},
         1,
         {false, false, true, true, true, true, false}},
        {"Down",
         {{M::AddAll}, {M::PickSelected, 0}, {M::Down}},
         {},
         -1,
         {"FirstName", "Age", "LastName"},
         1,
         {false, false, true, true, true, true, false}},
        {"double clicks move fields across",
         {{M::PickAvailable, 2},
          {M::DblAvailable},
          {M::PickAvailable, 0},
          {M::DblAvailable},
          {M::PickSelected, 0},
          {M::DblSelected}},
         {"FirstName", "LastName"},
         0,
         {"Age"},
         0,
         {true, true, true, true, false, false, false}},
        {"without a selection the moves do nothing",
         {{M::AddOne}, {M::RemoveOne}, {M::Up}, {M::Down}},
         all,
         -1,
         {},
         -1,
         {true, false, false, false, false, false, false}},
        {"a name alone",
         {{M::Name}},
         all,
         -1,
         {},
         -1,
         {true, false, false, false, false, false, false}},
        {"a name and a field",
         {{M::Name}, {M::PickAvailable, 0}, {M::AddOne}},
         {"FirstName", "LastName"},
         0,
         {"Age"},
         -1,
         {true, true, true, false, false, false, true}},
    };
    // The dialogs are always cancelled, so the table stays as it was and the cases do not depend
    // on one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCreateIndexDlg dlg(&m_db, people);
        // Queued before DoModal because that call does not return until the dialog ends. The
        // callback runs while the dialog is open, and the value it returns ends it.
        m_script.Then([&](QDialog&) {
            auto* available = dlg.Item<CListBox>(IDC_AVAILABLE);
            auto* selected = dlg.Item<CListBox>(IDC_SELECTED);
            EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME)), "people");
            // QPushButton::click() does nothing on a disabled button, so a case using it also
            // relies on ">>" or "<<" being enabled at that moment.
            auto click = [&](int nID) { dlg.Item<QPushButton>(nID)->click(); };
            for (const Move& move : c.moves) {
                switch (move.kind) {
                    case M::PickAvailable:
                        Pick(*available, move.n);
                        break;
                    case M::PickSelected:
                        Pick(*selected, move.n);
                        break;
                    // The handlers themselves: a disabled button could not be clicked.
                    case M::AddOne:
                        dlg.OnAddOne();
                        break;
                    case M::RemoveOne:
                        dlg.OnRemoveOne();
                        break;
                    case M::AddAll:
                        click(IDC_ADD_ALL);
                        break;
                    case M::RemoveAll:
                        click(IDC_REMOVE_ALL);
                        break;
                    case M::Up:
                        dlg.OnUp();
                        break;
                    case M::Down:
                        dlg.OnDown();
                        break;
                    case M::DblAvailable:
                        // Emits the list's signal directly instead of sending mouse events. The
                        // signal carries no entry, so the field that moves is the one picked by
                        // the step before.
                        emit available->dblClk();
                        break;
                    case M::DblSelected:
                        emit selected->dblClk();
                        break;
                    case M::Name:
                        // The text itself does not matter, only that the name is no longer empty.
                        // The last two cases show that OK needs both a name and at least one
                        // selected field.
                        TypeInto(dlg.GetDlgItem(IDC_INDEX_NAME), "ix");
                        break;
                }
            }
            EXPECT_EQ(Entries(*available), c.available);
            EXPECT_EQ(available->GetCurSel(), c.nAvailable);
            EXPECT_EQ(Entries(*selected), c.selected);
            EXPECT_EQ(selected->GetCurSel(), c.nSelected);
            std::vector<bool> enabled;
            // Must stay in the order given at Case::enabled, since the two vectors are compared
            // position by position.
            for (const int nID : {IDC_ADD_ALL, IDC_ADD_ONE, IDC_REMOVE_ALL, IDC_REMOVE_ONE, IDC_UP,
                                  IDC_DOWN, IDOK}) {
                enabled.push_back(Enabled(dlg.GetDlgItem(nID)));
            }
            EXPECT_EQ(enabled, c.enabled);
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // Checked once for all cases: no move may raise a message box, not even one made without a
    // selection. An empty script shows that every callback ran; otherwise its expectations would
    // have been skipped unnoticed.
    EXPECT_EQ(m_messages.Count(), 0U);
    EXPECT_EQ(m_script.Pending(), 0U);
}

// A TEST_P body runs only through an instantiation, so the test above depends on this line.
KESTREL_INSTANTIATE_SQLITE(CreateIndexLists);
