// Names with a blank, quotes and a semicolon address exactly what they name
// through every statement of the table-structure commands, and a size that is
// not digits (or digits,digits) never reaches a statement.

#include <gtest/gtest.h>

#include "db/ColumnSql.h"
#include "schema/CAddFieldDlg.h"
#include "schema/CCreateIndexDlg.h"
#include "schema/CCreateTableDlg.h"
#include "tests/schema/SchemaTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class HardeningTest : public SchemaTest {};

}  // namespace

TEST_P(HardeningTest, OddNamesChangeOnlyWhatTheyName) {
    Raw().Exec("CREATE TABLE keep (a INTEGER)");
    Raw().Exec("INSERT INTO keep VALUES (1)");
    // Both quote characters, so that doubling is needed on every engine.
    const std::string table = "we`ird \"t\"; DROP TABLE keep";
    const std::string field = "f \"1\"; DROP TABLE keep";
    const std::string added = "g`2; DELETE FROM keep";
    const std::string index = "ix \"a\"; DROP TABLE keep";
    const std::string varchar = Shown(SQL_VARCHAR, true);

    // Create table: a size with a parenthesis is refused at Add, before anything is sent.
    ScopedStatementLog log;
    CCreateTableDlg create(&m_db);
    m_script.Then([&](QDialog&) {
        TypeInto(create.GetDlgItem(IDC_TABLE_NAME), table);
        TypeInto(create.GetDlgItem(IDC_FIELD_NAME), field);
        EXPECT_TRUE(Choose(*create.Item<CComboBox>(IDC_FIELD_TYPE), varchar)) << varchar;
        TypeInto(create.GetDlgItem(IDC_FIELD_SIZE), "10) NOT NULL, x INTEGER");
        create.Item<QPushButton>(IDC_ADD)->click();
        EXPECT_EQ(m_messages.Last().text, kSizeTextMessage);
        EXPECT_EQ(create.Item<CListCtrl>(IDC_FIELDDEF_LIST)->GetItemCount(), 0);
        TypeInto(create.GetDlgItem(IDC_FIELD_SIZE), "10");
        create.Item<QPushButton>(IDC_ADD)->click();
        EXPECT_TRUE(CModalScript::Press(create, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(create.DoModal(), IDOK);
    EXPECT_EQ(Changes(log), (std::vector<std::string>{"CREATE TABLE " + Q(table) + "( " + Q(field) +
                                                      " " + CreateName(varchar) + "(10) NULL)"}));

    // The Fields page on the table as listed: add a field, the size again refused first.
    CTestHost host(m_db);
    host.Select(Listed(table));
    m_script.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<CAddFieldDlg&>(d);
        TypeInto(dlg.GetDlgItem(IDC_FIELD_NAME), added);
        EXPECT_TRUE(Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), varchar)) << varchar;
        TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), "5)");
        EXPECT_FALSE(CModalScript::Press(d, IDOK));
        EXPECT_EQ(m_messages.Last().text, kSizeTextMessage);
        TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), "5");
        EXPECT_TRUE(CModalScript::Press(d, IDOK));
        return IDCANCEL;
    });
    host.m_fields.Item<QPushButton>(IDC_ADD)->click();
    auto* fields = host.m_fields.Item<CListCtrl>(IDC_FIELD_LIST);
    ASSERT_EQ(fields->GetItemCount(), 2);
    EXPECT_EQ(fields->GetItemText(0, 0), field);
    EXPECT_EQ(fields->GetItemText(1, 0), added);

    // An index over the odd field, then dropped, then the added field dropped.
    m_script.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<CCreateIndexDlg&>(d);
        EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME)), table);
        TypeInto(dlg.GetDlgItem(IDC_INDEX_NAME), index);
        auto* available = dlg.Item<CListBox>(IDC_AVAILABLE);
        Pick(*available, available->FindStringExact(-1, field));
        dlg.Item<QPushButton>(IDC_ADD_ONE)->click();
        EXPECT_TRUE(CModalScript::Press(d, IDOK));
        return IDCANCEL;
    });
    host.m_indices.Item<QPushButton>(IDC_ADD)->click();
    auto* indices = host.m_indices.Item<CListCtrl>(IDC_INDEX_LIST);
    ASSERT_EQ(indices->GetItemCount(), 1);
    EXPECT_EQ(indices->GetItemText(0, 0), index);
    EXPECT_EQ(indices->GetItemText(0, 1), field);

    indices->SetItemSelected(0, true);
    m_messages.Answer(MsgResult::Yes);
    host.m_indices.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_EQ(indices->GetItemCount(), 0);

    fields->SetItemSelected(1, true);
    m_messages.Answer(MsgResult::Yes);
    host.m_fields.Item<QPushButton>(IDC_DELETE)->click();
    ASSERT_EQ(fields->GetItemCount(), 1);
    EXPECT_EQ(fields->GetItemText(0, 0), field);

    const std::vector<std::string> changes = Changes(log);
    ASSERT_EQ(changes.size(), 5U);
    EXPECT_EQ(changes[1], "ALTER TABLE " + ListedSql(table) + " ADD " + Q(added) + " " +
                              CreateName(varchar) + "(5)");
    EXPECT_EQ(changes[2],
              "CREATE INDEX " + Q(index) + " on " + ListedSql(table) + "(" + Q(field) + " )");
    EXPECT_EQ(changes[4], "ALTER TABLE " + ListedSql(table) + " DROP " + Q(added));

    // Nothing else was touched.
    EXPECT_EQ(Raw().Count("keep"), 1);
    EXPECT_EQ(Listed("keep"), "keep");
}

KESTREL_INSTANTIATE_ENGINES(HardeningTest);
