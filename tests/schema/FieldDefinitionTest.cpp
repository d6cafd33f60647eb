// The field-definition rules as the Add Field and Create table dialogs apply
// them: enabling, the size field, messages and their focus, what OK returns.
// The data source's type list is replaced by a small known one.

#include <gtest/gtest.h>

#include <sqlext.h>

#include <QLabel>
#include <optional>

#include "db/ColumnSql.h"
#include "schema/CAddFieldDlg.h"
#include "schema/CCreateTableDlg.h"
#include "tests/schema/SchemaTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Fills just the members these tests depend on. Both names get the same text, so a type is found
// by one string whichever of the two a dialog lists. The type code arrives as an int, as the ODBC
// macros give it, and is narrowed to the 16 bits of the member.
CTypeInfo MakeType(const std::string& name, int nDataType, const std::string& params,
                   std::int32_t size) {
    CTypeInfo info;
    info.m_strTypeName = name;
    info.m_strLocalTypeName = name;
    info.m_nDataType = static_cast<std::int16_t>(nDataType);
    info.m_strCreateParams = params;
    info.m_nColumnSize = size;
    return info;
}

// VARCHAR needs a size; DECIMAL's may stay empty; BLOBISH's driver gives no column size.
class FieldDefinitionTest : public SchemaTest {
protected:
    // The base class has to set up first, because m_db belongs to it. The types are replaced
    // before any dialog is constructed, so both dialogs offer exactly these four.
    void SetUp() override {
        SchemaTest::SetUp();
        // The create parameters decide the size field: empty text hides it, other text becomes its
        // label with a capital first letter, as in "max length" and "Max length". The last
        // argument is the upper bound of the size; SQL_NO_TOTAL stands for no bound.
        m_db.ReplaceTypes({MakeType("INTEGER", SQL_INTEGER, "", 10),
                           MakeType("VARCHAR", SQL_VARCHAR, "max length", 255),
                           MakeType("DECIMAL", SQL_DECIMAL, "precision,scale", 38),
                           MakeType("BLOBISH", SQL_VARBINARY, "length", SQL_NO_TOTAL)});
    }
};

// Both dialogs must give this same text, and it is compared word for word. Besides sizes above 255
// it answers negative ones and, in Create table, a size left empty.
const std::string kVarcharRange =
    "Field size must be between 1 and 255, the largest size the ODBC driver reports for VARCHAR";

// One thing the user does in a field definition.
struct Step {
    // Name to Table change a control and are carried out by Apply for either dialog. Add to OK
    // exist only for the Create table dialog and are carried out in its test loop.
    enum Kind {
        Name,
        TypeChoice,
        Size,
        Nullable,
        Key,
        Table,
        Add,
        Select,
        Delete,
        Up,
        Down,
        OK
    } kind;
    // Used by Name, TypeChoice, Size and Table; empty for the rest.
    std::string text;
    // Zero-based row of the field list, used by Select only.
    int nRow = -1;
};
// This and the helpers after it let a case read as a list of user actions.
Step Name(std::string t) {
    return {Step::Name, std::move(t)};
}
Step PickType(std::string t) {
    return {Step::TypeChoice, std::move(t)};
}
Step Size(std::string t) {
    return {Step::Size, std::move(t)};
}
Step Table(std::string t) {
    return {Step::Table, std::move(t)};
}
// Toggles the box instead of setting it, so the outcome depends on where the dialog starts: Add
// Field opens with Nullable off and one Tick turns it on, Create table opens with it on and one
// Tick turns it off.
Step Tick() {
    return {Step::Nullable, {}};
}
// For the kinds that need neither text nor row. With Step::Key it toggles the Primary key box, so
// pressing it twice marks the field and unmarks it again.
Step Press(Step::Kind kind) {
    return {kind, {}};
}
Step SelectRow(int nRow) {
    return {Step::Select, {}, nRow};
}

// A template so that one function serves both dialogs, which use the same control IDs for the same
// inputs. Because the type of dlg depends on the parameter, Item needs the template keyword before
// its angle bracket.
template <class Dlg>
void Apply(Dlg& dlg, const Step& step) {
    switch (step.kind) {
        case Step::Name:
            TypeInto(dlg.GetDlgItem(IDC_FIELD_NAME), step.text);
            break;
        case Step::TypeChoice:
            // Checks that the type was found. A misspelt name would otherwise leave the earlier
            // choice in place, and the case would go on to test something else.
            EXPECT_TRUE(Choose(*dlg.template Item<CComboBox>(IDC_FIELD_TYPE), step.text))
                << step.text;
            break;
        case Step::Size:
            TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), step.text);
            break;
        case Step::Nullable:
            // A click has no effect on a disabled check box, which is the state of Nullable while
            // Primary key is ticked.
            dlg.template Item<QCheckBox>(IDC_NULLABLE)->click();
            break;
        case Step::Key:
            dlg.template Item<QCheckBox>(IDC_PRIMARY_KEY)->click();
            break;
        case Step::Table:
            TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), step.text);
            break;
        // The list steps end here without effect. The Create table loop handles them before it
        // calls Apply, so one placed in an Add Field case would be silently ignored.
        default:
            break;
    }
}

}  // namespace

// Enabling of OK, the size field and its label, and what OK gives the caller.
TEST_P(FieldDefinitionTest, AddFieldDialog) {
    // A case takes one of three forms: OK stays disabled and neither result nor message is set; OK
    // ends the dialog and result is set; or OK is enabled but refused, and message is set.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool bOk;                          // OK enabled
        std::optional<std::string> label;  // the size field shows, with this label
        // After OK: the dialog ended with these results, or it showed the message and stayed.
        std::optional<std::vector<std::string>> result;  // name, type, size
        bool bNullable = false;
        std::string message;
    };
    // Enabling looks only at the leading number. "abc" and "(5" have none and "0" gives zero, so
    // OK stays disabled; "12abc" gives 12 and "-5" gives -5, so OK is enabled and the refusal
    // comes when it is pressed. There the range is checked before the form: "-5" gets the range
    // message, "12abc" is within 1 to 255 and gets the text message. For "39,2" it is the 39 that
    // exceeds DECIMAL's 38. An empty size keeps OK disabled for VARCHAR but not for DECIMAL.
    const std::vector<Case> cases = {
        {"opened", {}, false, std::nullopt, std::nullopt, false, ""},
        {"a name alone", {Name("Age")}, false, std::nullopt, std::nullopt, false, ""},
        {"a type without size",
         {Name("Age"), PickType("INTEGER")},
         true,
         std::nullopt,
         std::vector<std::string>{"Age", "INTEGER", ""},
         false,
         ""},
        {"a blank name counts",
         {Name(" "), PickType("INTEGER")},
         true,
         std::nullopt,
         std::vector<std::string>{" ", "INTEGER", ""},
         false,
         ""},
        {"a sized type, no size",
         {Name("Notes"), PickType("VARCHAR")},
         false,
         "Max length",
         std::nullopt,
         false,
         ""},
        {"size 0",
         {Name("Notes"), PickType("VARCHAR"), Size("0")},
         false,
         "Max length",
         std::nullopt,
         false,
         ""},
        {"size abc",
         {Name("Notes"), PickType("VARCHAR"), Size("abc")},
         false,
         "Max length",
         std::nullopt,
         false,
         ""},
        {"size 40, Nullable ticked",
         {Name("Notes"), PickType("VARCHAR"), Size("40"), Tick()},
         true,
         "Max length",
         std::vector<std::string>{"Notes", "VARCHAR", "40"},
         true,
         ""},
        {"a size typed, then a type without size",
         {Name("Age"), PickType("VARCHAR"), Size("20"), PickType("INTEGER")},
         true,
         std::nullopt,
         std::vector<std::string>{"Age", "INTEGER", ""},
         false,
         ""},
        {"precision and scale",
         {Name("Price"), PickType("DECIMAL"), Size("10,2")},
         true,
         "Precision,scale",
         std::vector<std::string>{"Price", "DECIMAL", "10,2"},
         false,
         ""},
        {"blanks around the comma",
         {Name("Price"), PickType("DECIMAL"), Size("10 , 2")},
         true,
         "Precision,scale",
         std::vector<std::string>{"Price", "DECIMAL", "10 , 2"},
         false,
         ""},
        // Complete by the leading number, but not a size that may go into a statement.
        {"size 12abc",
         {Name("Notes"), PickType("VARCHAR"), Size("12abc")},
         true,
         "Max length",
         std::nullopt,
         false,
         kSizeTextMessage},
        // The same range check as Create table's Add, the range winning.
        {"size -5",
         {Name("Notes"), PickType("VARCHAR"), Size("-5")},
         true,
         "Max length",
         std::nullopt,
         false,
         kVarcharRange},
        {"the column size",
         {Name("Notes"), PickType("VARCHAR"), Size("255")},
         true,
         "Max length",
         std::vector<std::string>{"Notes", "VARCHAR", "255"},
         false,
         ""},
        {"one past the column size",
         {Name("Notes"), PickType("VARCHAR"), Size("256")},
         true,
         "Max length",
         std::nullopt,
         false,
         kVarcharRange},
        {"a precision past the column size",
         {Name("Price"), PickType("DECIMAL"), Size("39,2")},
         true,
         "Precision,scale",
         std::nullopt,
         false,
         "Field size must be between 1 and 38, the largest size the ODBC driver reports for "
         "DECIMAL"},
        {"an optional size left empty",
         {Name("Price"), PickType("DECIMAL")},
         true,
         "Precision,scale",
         std::vector<std::string>{"Price", "DECIMAL", ""},
         false,
         ""},
        {"an optional size of 0",
         {Name("Price"), PickType("DECIMAL"), Size("0")},
         false,
         "Precision,scale",
         std::nullopt,
         false,
         ""},
        {"an optional size not a number",
         {Name("Price"), PickType("DECIMAL"), Size("8;")},
         true,
         "Precision,scale",
         std::nullopt,
         false,
         kSizeTextMessage},
        {"no column size: no upper bound",
         {Name("Data"), PickType("BLOBISH"), Size("100000")},
         true,
         "Length",
         std::vector<std::string>{"Data", "BLOBISH", "100000"},
         false,
         ""},
        {"no column size, a negative size",
         {Name("Data"), PickType("BLOBISH"), Size("-5")},
         true,
         "Length",
         std::nullopt,
         false,
         "Field size must be at least 1"},
        {"size with a parenthesis",
         {Name("Notes"), PickType("VARCHAR"), Size("5) x")},
         true,
         "Max length",
         std::nullopt,
         false,
         kSizeTextMessage},
        {"size opening a parenthesis",
         {Name("Notes"), PickType("VARCHAR"), Size("(5")},
         false,
         "Max length",
         std::nullopt,
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all cases, and the counts below are meant per case.
        m_messages.Clear();
        CAddFieldDlg dlg(&m_db);
        // Runs while DoModal is waiting. It captures dlg and c by reference, which is sound
        // because both outlive that call.
        m_script.Then([&](QDialog&) {
            auto* size = dlg.Item<QLineEdit>(IDC_FIELD_SIZE);
            auto* label = dlg.Item<QLabel>(IDC_FIELD_SIZE_LABEL);
            // The starting state is checked in every case before any step, since Tick and the
            // expected visibility build on it.
            EXPECT_FALSE(dlg.Item<QCheckBox>(IDC_NULLABLE)->isChecked());
            EXPECT_TRUE(size->isHidden());
            EXPECT_TRUE(label->isHidden());
            for (const Step& step : c.steps) {
                Apply(dlg, step);
            }
            EXPECT_EQ(Enabled(dlg.GetDlgItem(IDOK)), c.bOk);
            // isHidden() tells whether the control itself was hidden, whereas isVisible() would
            // also depend on its parents being shown. Field and label must always change together.
            EXPECT_EQ(!size->isHidden(), c.label.has_value());
            EXPECT_EQ(!label->isHidden(), c.label.has_value());
            if (c.label) {
                EXPECT_EQ(GetWindowText(label), *c.label);
                // A size that may stay empty says so.
                EXPECT_EQ(size->placeholderText().isEmpty(), *c.label != "Precision,scale");
            }
            // A disabled OK cannot be pressed, so the case ends here and DoModal gives IDCANCEL.
            if (!c.bOk) {
                return IDCANCEL;
            }
            // Press reports whether the dialog ended. It must end exactly when the case expects a
            // result; otherwise a message was shown and the dialog is still open.
            const bool bEnded = CModalScript::Press(dlg, IDOK);
            EXPECT_EQ(bEnded, c.result.has_value());
            if (!bEnded) {
                EXPECT_EQ(dlg.focusWidget(), size);  // stays open on the size, as typed
                EXPECT_FALSE(GetWindowText(size).empty());
            }
            // Takes effect only if the dialog is still open. When OK has already ended it, DoModal
            // returns IDOK, as asserted below.
            return IDCANCEL;
        });
        const int nResult = dlg.DoModal();
        if (c.result) {
            // Stops the test if the dialog did not end by OK, because the values read next would
            // then mean nothing. They are read after the dialog has closed, as its callers do.
            ASSERT_EQ(nResult, IDOK);
            EXPECT_EQ(dlg.GetFieldName(), (*c.result)[0]);
            EXPECT_EQ(dlg.GetFieldType(), (*c.result)[1]);
            // Empty when the final type takes no size, even if one was typed before: 20 entered
            // for VARCHAR is dropped once INTEGER is chosen.
            EXPECT_EQ(dlg.GetFieldSize(), (*c.result)[2]);
            EXPECT_EQ(dlg.IsNullable(), c.bNullable);
        } else {
            EXPECT_EQ(nResult, IDCANCEL);
        }
        if (c.message.empty()) {
            EXPECT_EQ(m_messages.Count(), 0U);
        } else {
            // Asserted, not just expected, because Last() needs a recorded message.
            ASSERT_EQ(m_messages.Count(), 1U);
            EXPECT_EQ(m_messages.Last().text, c.message);
            EXPECT_EQ(m_messages.Last().title, "Kestrel");
            EXPECT_EQ(m_messages.Last().icon, MsgIcon::None);
        }
    }
}

// Add, Delete, Up, Down and OK of the Create table dialog short of the
// statement: the message that wins, where the focus goes, the rows, enabling.
TEST_P(FieldDefinitionTest, CreateTableDialog) {
    using R = std::vector<std::vector<std::string>>;
    // The expectations describe the dialog after the last step, while it is still open.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string message;  // the last box shown
        int nFocus;           // the control with the focus afterwards (0: not checked)
        // Cells are name, type, size, nullable as Y or N, and Y for a key field. The fifth cell
        // may be left out when the field is no key; it is filled in before the comparison.
        R rows;
        // Enabled afterwards: OK, Add, Delete, Up, Down.
        std::vector<bool> enabled;
    };
    // Also the state after a successful Add with no table name: the emptied definition disables
    // Add, no row is selected, and OK still lacks the name.
    const std::vector<bool> none = {false, false, false, false, false};
    // The usual first field. Nullable is left as the dialog opens, so its row reads ID, INTEGER,
    // no size, Y.
    const auto id = [] {
        return std::vector<Step>{Name("ID"), PickType("INTEGER"), Press(Step::Add)};
    };
    // Joins two step lists. The first is taken by value, so the copy is extended and returned;
    // calls can be nested to join three.
    const auto plus = [](std::vector<Step> a, std::vector<Step> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Several cases break more than one rule to fix which message wins. With nothing entered the
    // name is reported before the type, and a size of 300 without a name reports the size. An
    // empty VARCHAR size falls outside 1 to 255 and gets the range message. A refused definition
    // stays as typed, so Add remains enabled if it was complete. Up and Down take the selection
    // along with the row and, at either end, change nothing and stay enabled.
    const std::vector<Case> cases = {
        {"opened", {}, "", 0, {}, none},
        {"a field added", plus(id(), {}), "", IDC_FIELD_NAME, {{"ID", "INTEGER", "", "Y"}}, none},
        {"a table name and a field",
         plus({Table("People")}, id()),
         "",
         0,
         {{"ID", "INTEGER", "", "Y"}},
         {true, false, false, false, false}},
        {"not nullable, sized",
         {Name("Name"), PickType("VARCHAR"), Size("40"), Tick(), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"Name", "VARCHAR", "40", "N"}},
         none},
        {"the same name in another case",
         plus(id(), {Name("id"), PickType("INTEGER"), Press(Step::Add)}),
         "Field 'id' already defined",
         IDC_FIELD_NAME,
         {{"ID", "INTEGER", "", "Y"}},
         {false, true, false, false, false}},
        {"a size above the column size",
         {Name("N"), PickType("VARCHAR"), Size("300"), Press(Step::Add)},
         kVarcharRange,
         IDC_FIELD_SIZE,
         {},
         {false, true, false, false, false}},
        {"a negative size",
         {Name("N"), PickType("VARCHAR"), Size("-5"), Press(Step::Add)},
         kVarcharRange,
         IDC_FIELD_SIZE,
         {},
         {false, true, false, false, false}},
        {"no name and a size out of range: the size wins",
         {PickType("VARCHAR"), Size("300"), Press(Step::Add)},
         kVarcharRange,
         IDC_FIELD_SIZE,
         {},
         none},
        {"a type of unknown column size",
         {Name("B"), PickType("BLOBISH"), Size("10"), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"B", "BLOBISH", "10", "Y"}},
         none},
        {"the column size",
         {Name("N"), PickType("VARCHAR"), Size("255"), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"N", "VARCHAR", "255", "Y"}},
         none},
        {"an optional size left empty",
         {Name("P"), PickType("DECIMAL"), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"P", "DECIMAL", "", "Y"}},
         none},
        {"a size needed, none typed",
         {Name("N"), PickType("VARCHAR"), Press(Step::Add)},
         kVarcharRange,
         IDC_FIELD_SIZE,
         {},
         none},
        {"no type",
         {Name("N"), Press(Step::Add)},
         "Please select a field type",
         IDC_FIELD_TYPE,
         {},
         none},
        {"no name", {Press(Step::Add)}, "Field name can not be blank", IDC_FIELD_NAME, {}, none},
        {"a size that is not a number",
         {Name("N"), PickType("VARCHAR"), Size("12abc"), Press(Step::Add)},
         kSizeTextMessage,
         IDC_FIELD_SIZE,
         {},
         {false, true, false, false, false}},
        {"a size typed for an earlier type",
         {Name("N"), PickType("VARCHAR"), Size("20"), PickType("INTEGER"), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"N", "INTEGER", "", "Y"}},
         none},
        {"Delete without a row",
         plus(id(), {Press(Step::Delete)}),
         "Please select a field to delete first",
         0,
         {{"ID", "INTEGER", "", "Y"}},
         none},
        {"Up without a row",
         plus(id(), {Press(Step::Up)}),
         "Please select a field to move up first",
         0,
         {{"ID", "INTEGER", "", "Y"}},
         none},
        {"Down without a row",
         plus(id(), {Press(Step::Down)}),
         "Please select a field to move down first",
         0,
         {{"ID", "INTEGER", "", "Y"}},
         none},
        {"Delete", plus(id(), {SelectRow(0), Press(Step::Delete)}), "", 0, {}, none},
        {"Up",
         plus(plus(id(), {Name("B"), PickType("VARCHAR"), Size("9"), Press(Step::Add)}),
              {SelectRow(1), Press(Step::Up)}),
         "",
         0,
         {{"B", "VARCHAR", "9", "Y"}, {"ID", "INTEGER", "", "Y"}},
         {false, false, true, true, true}},
        // A key field is never NULL: Primary key clears Nullable (and leaves
        // it unchecked, for a while disabled); the key moves with its row.
        {"a key field",
         {Name("ID"), PickType("INTEGER"), Press(Step::Key), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"ID", "INTEGER", "", "N", "Y"}},
         none},
        {"a key field unmarked again",
         {Name("ID"), PickType("INTEGER"), Press(Step::Key), Press(Step::Key), Press(Step::Add)},
         "",
         IDC_FIELD_NAME,
         {{"ID", "INTEGER", "", "N"}},
         none},
        {"a key field moved up",
         plus(id(), {Name("K"), PickType("INTEGER"), Press(Step::Key), Press(Step::Add),
                     SelectRow(1), Press(Step::Up)}),
         "",
         0,
         {{"K", "INTEGER", "", "N", "Y"}, {"ID", "INTEGER", "", "Y"}},
         {false, false, true, true, true}},
        {"Down",
         plus(plus(id(), {Name("B"), PickType("INTEGER"), Press(Step::Add)}),
              {SelectRow(0), Press(Step::Down)}),
         "",
         0,
         {{"B", "INTEGER", "", "Y"}, {"ID", "INTEGER", "", "Y"}},
         {false, false, true, true, true}},
        {"Up on the first row",
         plus(plus(id(), {Name("B"), PickType("INTEGER"), Press(Step::Add)}),
              {SelectRow(0), Press(Step::Up)}),
         "",
         0,
         {{"ID", "INTEGER", "", "Y"}, {"B", "INTEGER", "", "Y"}},
         {false, false, true, true, true}},
        {"Down on the last row",
         plus(plus(id(), {Name("B"), PickType("INTEGER"), Press(Step::Add)}),
              {SelectRow(1), Press(Step::Down)}),
         "",
         0,
         {{"ID", "INTEGER", "", "Y"}, {"B", "INTEGER", "", "Y"}},
         {false, false, true, true, true}},
        {"OK without a table name",
         plus(id(), {Press(Step::OK)}),
         "Please select a tablename first",
         IDC_TABLE_NAME,
         {{"ID", "INTEGER", "", "Y"}},
         none},
        {"OK without a field",
         {Table("People"), Press(Step::OK)},
         "Please enter atleast one field",
         IDC_FIELD_NAME,
         {},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.Clear();
        // Declared inside the loop and ahead of the dialog, so it records the statements of this
        // case alone and covers the dialog's whole life.
        ScopedStatementLog log;
        CCreateTableDlg dlg(&m_db);
        m_script.Then([&](QDialog&) {
            // The opposite of the Add Field dialog: fields start out nullable here, which is why
            // the rows show Y unless a step changes it.
            EXPECT_TRUE(dlg.Item<QCheckBox>(IDC_NULLABLE)->isChecked());
            auto* list = dlg.Item<CListCtrl>(IDC_FIELDDEF_LIST);
            for (const Step& step : c.steps) {
                // Steps that need a member of this dialog are handled here; those that only fill
                // in a control go to Apply.
                switch (step.kind) {
                    // The handlers themselves, also where the button is disabled.
                    case Step::Add:
                        dlg.OnAdd();
                        break;
                    case Step::Delete:
                        dlg.OnDelete();
                        break;
                    case Step::Up:
                        dlg.OnUp();
                        break;
                    case Step::Down:
                        dlg.OnDown();
                        break;
                    case Step::OK:
                        // Both cases with this step lack something, a table name or a field, so
                        // the dialog shows its message and stays open for the checks below.
                        dlg.OnOK();
                        break;
                    case Step::Select:
                        // Delete, Up and Down work on the selected row. Cases without this step
                        // check the message shown when there is none.
                        list->SetItemSelected(step.nRow, true);
                        break;
                    default:
                        Apply(dlg, step);
                        break;
                }
            }
            // Last() is reached only if something was recorded. A case that expects a message and
            // gets none is reported here instead, and the remaining checks still run.
            if (c.message.empty()) {
                EXPECT_EQ(m_messages.Count(), 0U);
            } else if (m_messages.Count() > 0) {
                EXPECT_EQ(m_messages.Count(), 1U);
                EXPECT_EQ(m_messages.Last().text, c.message);
                EXPECT_EQ(m_messages.Last().icon, MsgIcon::None);
            } else {
                ADD_FAILURE() << "no message";
            }
            // Cases with 0 leave the focus open, mostly those that end in a list action.
            if (c.nFocus != 0) {
                EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.nFocus));
            }
            R expected = c.rows;
            // Works on a copy because the cases are const. A row of four cells gains an empty
            // fifth, so ID, INTEGER, empty, Y matches a listed row without a key mark; a row that
            // already has five is unchanged.
            for (auto& row : expected) {
                row.resize(5);  // no mark in the Key column
            }
            EXPECT_EQ(ListRows(list), expected);
            // Same order as in Case: OK, Add, Delete, Up, Down.
            const std::vector<bool> enabled = {
                Enabled(dlg.GetDlgItem(IDOK)), Enabled(dlg.GetDlgItem(IDC_ADD)),
                Enabled(dlg.GetDlgItem(IDC_DELETE)), Enabled(dlg.GetDlgItem(IDC_UP)),
                Enabled(dlg.GetDlgItem(IDC_DOWN))};
            EXPECT_EQ(enabled, c.enabled);
            // These three conditions together pick out the cases whose last step was an Add that
            // succeeded: nothing was reported, there is a row, and the focus went back to the name
            // for the next field.
            if (c.message.empty() && !c.rows.empty() && c.nFocus == IDC_FIELD_NAME) {
                // Added: the definition starts afresh, the size field as it was.
                EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME)), "");
                EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE)), "");
                EXPECT_EQ(dlg.Item<CComboBox>(IDC_FIELD_TYPE)->GetCurSel(), -1);
                EXPECT_TRUE(dlg.Item<QCheckBox>(IDC_NULLABLE)->isChecked());
                // Matters after a key field: ticking Primary key had disabled Nullable, and the
                // next field must be able to use it again.
                EXPECT_TRUE(dlg.Item<QCheckBox>(IDC_NULLABLE)->isEnabled());
                EXPECT_FALSE(dlg.Item<QCheckBox>(IDC_PRIMARY_KEY)->isChecked());
            }
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // None of the cases gets as far as creating a table, so cancelling must leave the database
        // without a single statement sent.
        EXPECT_TRUE(log.Statements().empty());
    }
}

// Runs both tests of the fixture, the Add Field and the Create table one.
KESTREL_INSTANTIATE_SQLITE(FieldDefinitionTest);

// A plain TEST, since IsSizeText judges a string alone and needs neither database nor dialog.
TEST(SizeText, OnlyDigitsOrDigitsCommaDigits) {
    // Only the form counts, so 0 and 007 pass; whether the number is in range is checked
    // separately by the dialogs. Blanks are accepted on either side of the comma and nowhere else.
    for (const char* size : {"40", "0", "10,2", "10 , 2", "10,  2", "007"}) {
        EXPECT_TRUE(IsSizeText(size)) << size;
    }
    // Outer blanks, signs, a second comma and a comma with a side left empty all fail, and the
    // last entry shows that only ASCII digits count. The empty string fails too, although DECIMAL
    // may go without a size, so a caller has to deal with an empty optional size apart from this
    // check.
    for (const char* size : {"", " 40", "40 ", "-5", "+5", "12abc", "5)", "(5", "10,", ",2",
                             "1,2,3", "10,2)", "4 0", "10;2", "١٢"}) {
        EXPECT_FALSE(IsSizeText(size)) << size;
    }
}
