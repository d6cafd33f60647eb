// The statements of the table-structure commands on every engine: built
// exactly, refused ones shown with the dialog kept open, and their effect seen
// through the catalog on the Fields and Indices pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "schema/CAddFieldDlg.h"
#include "schema/CCreateIndexDlg.h"
#include "schema/CCreateTableDlg.h"
#include "tests/schema/SchemaTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class TableStatementsTest : public SchemaTest {
protected:
    // One definition added in the Create table dialog.
    static void AddDefinition(CCreateTableDlg& dlg, const std::string& name,
                              const std::string& type, const std::string& size, bool bNullable,
                              bool bKey = false) {
        TypeInto(dlg.GetDlgItem(IDC_FIELD_NAME), name);
        EXPECT_TRUE(Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), type)) << type;
        if (!size.empty()) {
            TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), size);
        }
        if (bKey) {
            dlg.Item<QCheckBox>(IDC_PRIMARY_KEY)->click();
        } else if (dlg.Item<QCheckBox>(IDC_NULLABLE)->isChecked() != bNullable) {
            dlg.Item<QCheckBox>(IDC_NULLABLE)->click();
        }
        ASSERT_TRUE(Enabled(dlg.GetDlgItem(IDC_ADD)));
        dlg.Item<QPushButton>(IDC_ADD)->click();
    }

    // Answers the Add Field dialog the Fields page runs.
    void ScriptAddField(const std::string& name, const std::string& type, const std::string& size) {
        m_script.Then([=](QDialog& d) {
            auto& dlg = dynamic_cast<CAddFieldDlg&>(d);
            TypeInto(dlg.GetDlgItem(IDC_FIELD_NAME), name);
            EXPECT_TRUE(Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), type)) << type;
            if (!size.empty()) {
                TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), size);
            }
            EXPECT_TRUE(CModalScript::Press(d, IDOK));
            return IDCANCEL;
        });
    }

    // Answers the Create index dialog: the name, Unique, and fields moved with ">" in order.
    void ScriptCreateIndex(const std::string& name, bool bUnique,
                           const std::vector<std::string>& fields, bool bEnds = true) {
        m_script.Then([=](QDialog& d) {
            auto& dlg = dynamic_cast<CCreateIndexDlg&>(d);
            TypeInto(dlg.GetDlgItem(IDC_INDEX_NAME), name);
            if (bUnique) {
                dlg.Item<QCheckBox>(IDC_UNIQUE)->click();
            }
            auto* available = dlg.Item<CListBox>(IDC_AVAILABLE);
            for (const std::string& field : fields) {
                Pick(*available, available->FindStringExact(-1, field));
                dlg.Item<QPushButton>(IDC_ADD_ONE)->click();
            }
            EXPECT_EQ(CModalScript::Press(d, IDOK), bEnds);
            if (!bEnds) {
                // Refused: still open with everything as it was.
                EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_INDEX_NAME)), name);
                EXPECT_EQ(Entries(*dlg.Item<CListBox>(IDC_SELECTED)), fields);
                EXPECT_EQ(dlg.Item<QCheckBox>(IDC_UNIQUE)->isChecked(), bUnique);
            }
            return IDCANCEL;
        });
    }
};

// A field's name, type text and size as the Fields page lists it; names
// compared ignoring case, since PostgreSQL folds the unquoted ones.
void ExpectFields(const CFieldsPage& page, const std::vector<std::vector<std::string>>& expected) {
    const auto rows = ListRows(page.Item<CListCtrl>(IDC_FIELD_LIST));
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(EqualsNoCase(rows[i][0], expected[i][0])) << rows[i][0];
        EXPECT_EQ(rows[i][1], expected[i][1]) << rows[i][0];
        EXPECT_EQ(rows[i][2], expected[i][2]) << rows[i][0];
    }
}

}  // namespace

// CREATE TABLE as the dialog builds it; a refused one keeps the dialog open
// with its rows; the created table's fields on the Fields page.
TEST_P(TableStatementsTest, CreateTable) {
    Raw().Exec("CREATE TABLE existing (a INTEGER)");
    const std::string integer = Shown(SQL_INTEGER, false);
    const std::string varchar = Shown(SQL_VARCHAR, true);
    ScopedStatementLog log;
    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        AddDefinition(dlg, "ID", integer, "", false);
        AddDefinition(dlg, "Name", varchar, "40", true);
        // A table that exists already: the data source's words, and nothing lost.
        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "existing");
        EXPECT_FALSE(CModalScript::Press(dlg, IDOK));
        ExpectDatabaseError(m_messages);
        EXPECT_EQ(dlg.Item<CListCtrl>(IDC_FIELDDEF_LIST)->GetItemCount(), 2);
        EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME)), "existing");

        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "People");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::string types = CreateName(integer) + " NOT NULL, Name " + CreateName(varchar);
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{"CREATE TABLE existing( ID " + types + "(40) NULL)",
                                        "CREATE TABLE People( ID " + types + "(40) NULL)"}));

    CTestHost host(m_db);
    host.Select(Listed("People"));
    ExpectFields(host.m_fields, {{"ID", "INTEGER", "N/A"}, {"Name", "VARCHAR", "40"}});
    EXPECT_EQ(Raw().Count("existing"), 0);
}

// A primary key of two fields, marked in the dialog in the list's order (one
// named with a quote, quoted in the key as well): NOT NULL, and what the
// catalog then says the key is, on the Fields and Indices pages; a victim
// table untouched.
TEST_P(TableStatementsTest, CreateTableWithAKeyOfTwoFields) {
    const std::string integer = Shown(SQL_INTEGER, false);
    const std::string varchar = Shown(SQL_VARCHAR, true);
    const std::string region = Q("re\"gion");
    Raw().Exec("CREATE TABLE victim (id INTEGER)");
    Raw().Exec("INSERT INTO victim VALUES (7)");
    ScopedStatementLog log;
    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        AddDefinition(dlg, "re\"gion", varchar, "10", true, true);
        // Ready for the next field: the key's mark off, Nullable on again.
        EXPECT_FALSE(dlg.Item<QCheckBox>(IDC_PRIMARY_KEY)->isChecked());
        EXPECT_TRUE(dlg.Item<QCheckBox>(IDC_NULLABLE)->isEnabled());
        AddDefinition(dlg, "note", varchar, "40", true);
        AddDefinition(dlg, "nr", integer, "", true, true);
        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "keyed");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{
                  "CREATE TABLE keyed( " + region + " " + CreateName(varchar) +
                  "(10) NOT NULL, note " + CreateName(varchar) + "(40) NULL, nr " +
                  CreateName(integer) + " NOT NULL, PRIMARY KEY (" + region + ", nr))"}));
    EXPECT_EQ(m_db.GetPrimaryKey(ListedTable(m_db, "keyed")),
              (std::vector<std::string>{"re\"gion", "nr"}));
    CTestHost host(m_db);
    host.Select(Listed("keyed"));
    const auto fields = ListRows(host.m_fields.Item<CListCtrl>(IDC_FIELD_LIST));
    ASSERT_EQ(fields.size(), 3U);
    EXPECT_EQ(fields[0][3], "Primary key");
    EXPECT_EQ(fields[1][3], "");
    EXPECT_EQ(fields[2][3], "Primary key");
    const auto indices = ListRows(host.m_indices.Item<CListCtrl>(IDC_INDEX_LIST));
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices[0][1], "re\"gion+nr");
    EXPECT_EQ(indices[0][3], "Primary");
    // Both key fields refuse NULL.
    EXPECT_THROW(Raw().Exec("INSERT INTO keyed (" + region + ", nr) VALUES (NULL, 1)"),
                 std::exception);
    EXPECT_EQ(Raw().Count("victim"), 1);
}

// What each engine's type list offers beyond its driver's list: on
// PostgreSQL plain timestamp, jsonb and the serials, and on every engine a
// VARCHAR longer than the driver's 255. Each is made and reads back as made.
TEST_P(TableStatementsTest, TheTypesTheServerMakesBeyondItsDriversList) {
    struct Field {
        std::string name, shown, size, listed, listedSize;
    };
    const std::string varchar = Shown(SQL_VARCHAR, true);
    std::vector<Field> fields = {{"long_text", varchar, "1000", "VARCHAR", "1000"}};
    if (GetEngine() == Engine::PostgreSQL) {
        fields.push_back({"id", "serial", "", "INTEGER", "N/A"});
        fields.push_back({"big", "bigserial", "", "BIGINT", "N/A"});
        fields.push_back({"at", "timestamp", "", "timestamp", "N/A"});
        fields.push_back({"doc", "jsonb", "", "jsonb", "N/A"});
    }
    ScopedStatementLog log;
    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        for (const Field& field : fields) {
            AddDefinition(dlg, field.name, field.shown, field.size,
                          field.shown != "serial" && field.shown != "bigserial");
        }
        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "typed");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(Changes(log).size(), 1U);
    if (GetEngine() == Engine::PostgreSQL) {
        EXPECT_EQ(Changes(log)[0],
                  "CREATE TABLE typed( long_text varchar(1000) NULL, id serial NOT NULL, big "
                  "bigserial NOT NULL, at timestamp NULL, doc jsonb NULL)");
        Raw().Exec("INSERT INTO typed (long_text, at, doc) VALUES ('" + std::string(1000, 'x') +
                   "', '2026-01-05 10:30:00', '{\"a\": 1}')");
        EXPECT_EQ(Raw().Query("SELECT id, big, at, doc FROM typed"),
                  (Rows{{"1", "1", "2026-01-05 10:30:00", "{\"a\": 1}"}}));
        EXPECT_EQ(Raw().Scalar("SELECT data_type FROM information_schema.columns WHERE "
                               "table_name = 'typed' AND column_name = 'at'"),
                  "timestamp without time zone");
    } else {
        Raw().Exec("INSERT INTO typed (long_text) VALUES ('" + std::string(1000, 'x') + "')");
        EXPECT_EQ(Raw().Scalar("SELECT long_text FROM typed"), std::string(1000, 'x'));
    }
    CTestHost host(m_db);
    host.Select(Listed("typed"));
    std::vector<std::vector<std::string>> expected;
    for (const Field& field : fields) {
        expected.push_back({field.name, field.listed, field.listedSize});
    }
    ExpectFields(host.m_fields, expected);
}

TEST_P(TableStatementsTest, CancelSendsNothing) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    CTestHost host(m_db);
    host.Select("t");
    ScopedStatementLog log;
    {
        CCreateTableDlg dlg(&m_db);
        m_script.Then([&](QDialog&) {
            AddDefinition(dlg, "x", Shown(SQL_INTEGER, false), "", true);
            TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "u");
            EXPECT_TRUE(CModalScript::Press(dlg, IDCANCEL));
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // Add Field and Create index cancelled from the pages: no statement, no refresh.
    m_script.Then([](QDialog& d) {
        TypeInto(dynamic_cast<CDialog&>(d).GetDlgItem(IDC_FIELD_NAME), "x");
        return IDCANCEL;
    });
    host.m_fields.Item<QPushButton>(IDC_ADD)->click();
    m_script.Then([](QDialog& d) {
        TypeInto(dynamic_cast<CDialog&>(d).GetDlgItem(IDC_INDEX_NAME), "ix");
        EXPECT_TRUE(CModalScript::Press(d, IDCANCEL));
        return IDOK;
    });
    host.m_indices.Item<QPushButton>(IDC_ADD)->click();
    EXPECT_TRUE(log.Statements().empty());
    EXPECT_EQ(host.m_nReselects, 0);
    EXPECT_EQ(m_script.Captions(),
              (std::vector<std::string>{"Create table", "Add Field", "Create index"}));
}

// ALTER TABLE ... ADD and DROP from the Fields page, each followed by the
// host choosing the table again.
TEST_P(TableStatementsTest, FieldsPageAddsAndDrops) {
    Raw().Exec("CREATE TABLE customers (id INTEGER)");
    const std::string integer = Shown(SQL_INTEGER, false);
    const std::string varchar = Shown(SQL_VARCHAR, true);
    const std::string integerSql = CreateName(integer);
    const std::string varcharSql = CreateName(varchar);
    CTestHost host(m_db);
    host.Select(Listed("customers"));
    CFieldsPage& page = host.m_fields;
    auto* list = page.Item<CListCtrl>(IDC_FIELD_LIST);
    auto* drop = page.Item<QPushButton>(IDC_DELETE);
    EXPECT_FALSE(Enabled(drop));

    ScopedStatementLog log;
    ScriptAddField("Notes", varchar, "40");
    page.Item<QPushButton>(IDC_ADD)->click();
    ScriptAddField("Age", integer, "");
    page.Item<QPushButton>(IDC_ADD)->click();
    EXPECT_EQ(host.m_nReselects, 2);
    ExpectFields(page,
                 {{"id", "INTEGER", "N/A"}, {"Notes", "VARCHAR", "40"}, {"Age", "INTEGER", "N/A"}});

    // A type shown under another name than the one statements take.
    std::vector<CTypeInfo> types = m_db.GetTypeList().GetTypes();
    for (CTypeInfo& type : types) {
        if (type.m_strLocalTypeName == varchar) {
            type.m_strLocalTypeName = "Character text";
        }
    }
    m_db.ReplaceTypes(std::move(types));
    ScriptAddField("Memo", "Character text", "20");
    page.Item<QPushButton>(IDC_ADD)->click();
    ExpectFields(page, {{"id", "INTEGER", "N/A"},
                        {"Notes", "VARCHAR", "40"},
                        {"Age", "INTEGER", "N/A"},
                        {"Memo", "VARCHAR", "20"}});

    // Refused (the field exists): shown, and the table is chosen again all the same.
    ScriptAddField("id", integer, "");
    page.Item<QPushButton>(IDC_ADD)->click();
    ExpectDatabaseError(m_messages);
    EXPECT_EQ(host.m_nReselects, 4);
    EXPECT_EQ(list->GetItemCount(), 4);

    // Drop: the selected row's field, after Yes only.
    list->SetItemSelected(2, true);
    EXPECT_TRUE(Enabled(drop));
    const std::string age = list->GetItemText(2, 0);
    m_messages.Answer(MsgResult::No);
    drop->click();
    EXPECT_EQ(m_messages.Last().text,
              "Are you sure you want to remove field '" + age + "' from the table?");
    EXPECT_EQ(m_messages.Last().title, "Confirmation");
    EXPECT_EQ(m_messages.Last().icon, MsgIcon::Question);
    m_messages.Answer(MsgResult::Yes);
    drop->click();
    EXPECT_EQ(host.m_nReselects, 5);
    ExpectFields(page,
                 {{"id", "INTEGER", "N/A"}, {"Notes", "VARCHAR", "40"}, {"Memo", "VARCHAR", "20"}});
    EXPECT_FALSE(Enabled(drop));  // refilled: no row selected

    const std::string alter = "ALTER TABLE " + ListedSql("customers");
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{alter + " ADD Notes " + varcharSql + "(40)",
                                        alter + " ADD Age " + integerSql,
                                        alter + " ADD Memo " + varcharSql + "(20)",
                                        alter + " ADD id " + integerSql, alter + " DROP " + age}));

    list->SetItemSelected(0, true);
    EXPECT_TRUE(Enabled(drop));
    page.Clear();
    EXPECT_FALSE(Enabled(drop));
}

// Types whose parameters are optional (a DOUBLE's precision and scale on
// MariaDB, SQLite's text length) go without a size, and without parentheses,
// through both dialogs.
TEST_P(TableStatementsTest, TypesThatNeedNoSize) {
    const std::string dbl = Shown(SQL_DOUBLE);
    const std::string text = Shown(SQL_LONGVARCHAR);
    ScopedStatementLog log;
    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "readings");
        AddDefinition(dlg, "id", Shown(SQL_INTEGER, false), "", false);
        AddDefinition(dlg, "reading", dbl, "", true);
        AddDefinition(dlg, "remark", text, "", true);
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);

    CTestHost host(m_db);
    host.Select(Listed("readings"));
    ScriptAddField("later", dbl, "");
    host.m_fields.Item<QPushButton>(IDC_ADD)->click();
    ScriptAddField("notes", text, "");
    host.m_fields.Item<QPushButton>(IDC_ADD)->click();

    const std::string types =
        " NOT NULL, reading " + CreateName(dbl) + " NULL, remark " + CreateName(text) + " NULL)";
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{
                  "CREATE TABLE readings( id " + CreateName(Shown(SQL_INTEGER, false)) + types,
                  "ALTER TABLE " + ListedSql("readings") + " ADD later " + CreateName(dbl),
                  "ALTER TABLE " + ListedSql("readings") + " ADD notes " + CreateName(text)}));
    const auto rows = ListRows(host.m_fields.Item<CListCtrl>(IDC_FIELD_LIST));
    ASSERT_EQ(rows.size(), 5U);
    const char* names[] = {"id", "reading", "remark", "later", "notes"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(EqualsNoCase(rows[i][0], names[i])) << rows[i][0];
    }
    for (const std::size_t i : {1U, 3U}) {  // psqlODBC describes a float8 column as FLOAT
        EXPECT_TRUE(rows[i][1] == "DOUBLE" || rows[i][1] == "FLOAT") << rows[i][1];
    }
}

// Create table and Add Field take a VARCHAR of the largest size and refuse one
// past it alike, saying where the limit comes from: each engine's server
// allows more than its driver reports (255), and says so.
TEST_P(TableStatementsTest, BothDialogsShareTheSizeLimit) {
    const std::string varchar = Shown(SQL_VARCHAR, true);
    const std::int32_t nMax = m_db.GetTypeSize(varchar);
    const std::map<Engine, std::pair<std::int32_t, std::string>> limits = {
        {Engine::SQLite, {1000000000, "SQLite"}},
        {Engine::PostgreSQL, {10485760, "PostgreSQL"}},
        {Engine::MariaDB, {16383, "MariaDB"}},  // 65535 bytes of utf8mb4, 4 a character
    };
    EXPECT_EQ(nMax, limits.at(GetEngine()).first);
    const std::string largest = std::to_string(nMax);
    const std::string past = std::to_string(static_cast<long>(nMax) + 1);
    const std::string refused = "Field size must be between 1 and " + largest +
                                ", the largest size " + limits.at(GetEngine()).second +
                                " allows for " + varchar;
    // MariaDB's 65535 bytes are also the most a row's columns share: there
    // two columns of half that size stand for the largest.
    const std::string taken = GetEngine() == Engine::MariaDB ? "8000" : largest;

    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        TypeInto(dlg.GetDlgItem(IDC_TABLE_NAME), "sized");
        AddDefinition(dlg, "a", varchar, past, true);
        EXPECT_EQ(m_messages.Last().text, refused);
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDC_FIELD_SIZE));
        EXPECT_EQ(dlg.Item<CListCtrl>(IDC_FIELDDEF_LIST)->GetItemCount(), 0);
        TypeInto(dlg.GetDlgItem(IDC_FIELD_SIZE), taken);
        dlg.Item<QPushButton>(IDC_ADD)->click();
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_messages.Count(), 1U);

    CTestHost host(m_db);
    host.Select(Listed("sized"));
    ScopedStatementLog log;
    m_script.Then([&](QDialog& d) {
        auto& add = dynamic_cast<CAddFieldDlg&>(d);
        TypeInto(add.GetDlgItem(IDC_FIELD_NAME), "b");
        EXPECT_TRUE(Choose(*add.Item<CComboBox>(IDC_FIELD_TYPE), varchar));
        TypeInto(add.GetDlgItem(IDC_FIELD_SIZE), past);
        EXPECT_FALSE(CModalScript::Press(d, IDOK));
        EXPECT_EQ(m_messages.Last().text, refused);
        EXPECT_EQ(add.focusWidget(), add.GetDlgItem(IDC_FIELD_SIZE));
        TypeInto(add.GetDlgItem(IDC_FIELD_SIZE), taken);
        EXPECT_TRUE(CModalScript::Press(d, IDOK));
        return IDCANCEL;
    });
    host.m_fields.Item<QPushButton>(IDC_ADD)->click();
    EXPECT_EQ(m_messages.Count(), 2U);
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{"ALTER TABLE " + ListedSql("sized") + " ADD b " +
                                        CreateName(varchar) + "(" + taken + ")"}));
    ExpectFields(host.m_fields, {{"a", "VARCHAR", taken}, {"b", "VARCHAR", taken}});
}

// CREATE INDEX from the Indices page, the index then listed; a refused one
// keeps the dialog open; DROP INDEX of the first selected row.
TEST_P(TableStatementsTest, IndicesPageCreatesAndDrops) {
    Raw().Exec("CREATE TABLE " + Q("Customers") + " (" + Q("LastName") + " VARCHAR(40), " +
               Q("FirstName") + " VARCHAR(40), " + Q("Age") + " INTEGER)");
    CTestHost host(m_db);
    host.Select(Listed("Customers"));
    CIndicesPage& page = host.m_indices;
    auto* list = page.Item<CListCtrl>(IDC_INDEX_LIST);
    auto* drop = page.Item<QPushButton>(IDC_DELETE);
    EXPECT_EQ(list->GetItemCount(), 0);

    ScopedStatementLog log;
    ScriptCreateIndex("IX_Name", true, {"LastName", "FirstName"});
    page.Item<QPushButton>(IDC_ADD)->click();
    ScriptCreateIndex("IX_Age", false, {"Age"});
    page.Item<QPushButton>(IDC_ADD)->click();
    // The same name again: refused, shown, the dialog keeps its inputs.
    ScriptCreateIndex("IX_Name", false, {"Age"}, false);
    page.Item<QPushButton>(IDC_ADD)->click();
    ExpectDatabaseError(m_messages);
    EXPECT_EQ(host.m_nReselects, 0);  // only the Indices page refreshes

    const std::string on = " on " + ListedSql("Customers") + "(";
    EXPECT_EQ(Changes(log),
              (std::vector<std::string>{"CREATE UNIQUE INDEX IX_Name" + on + Exact("LastName") +
                                            ", " + Exact("FirstName") + " )",
                                        "CREATE INDEX IX_Age" + on + Exact("Age") + " )",
                                        "CREATE INDEX IX_Name" + on + Exact("Age") + " )"}));

    // The refused statement left the table closed; choose it again.
    host.Select(Listed("Customers"));
    auto rows = ListRows(list);
    ASSERT_EQ(rows.size(), 2U);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return CompareNoCase(a[0], b[0]) < 0; });
    EXPECT_TRUE(EqualsNoCase(rows[0][0], "IX_Age"));
    EXPECT_EQ(rows[0][1], "Age");
    EXPECT_EQ(rows[0][2], "N");
    EXPECT_TRUE(EqualsNoCase(rows[1][0], "IX_Name"));
    EXPECT_EQ(rows[1][1], "LastName+FirstName");
    EXPECT_EQ(rows[1][2], "Y");

    // Delete follows the selection; with two rows selected the first is named and dropped.
    EXPECT_FALSE(Enabled(drop));
    list->SetItemSelected(0, true);
    list->SetItemSelected(1, true);
    EXPECT_TRUE(Enabled(drop));
    const std::string first = list->GetItemText(0, 0);
    const std::string second = list->GetItemText(1, 0);
    m_messages.Answer(MsgResult::No);
    drop->click();
    EXPECT_EQ(m_messages.Last().text, "Are you sure you want to delete index '" + first + "'?");
    EXPECT_EQ(m_messages.Last().title, "Confirmation");
    m_messages.Answer(MsgResult::Yes);
    drop->click();
    ASSERT_EQ(Changes(log).size(), 4U);
    EXPECT_TRUE(StartsWithNoCase(Changes(log)[3], "DROP INDEX ")) << Changes(log)[3];
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), second);
    EXPECT_EQ(host.m_nReselects, 0);

    // Refilled with no selection, Delete stays enabled; pressed, it only says so.
    EXPECT_TRUE(Enabled(drop));
    drop->click();
    EXPECT_EQ(m_messages.Last().text, "Please select an index to delete first");
    EXPECT_EQ(m_messages.Last().icon, MsgIcon::None);
    EXPECT_EQ(Changes(log).size(), 4U);
    page.Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(Enabled(drop));
}

KESTREL_INSTANTIATE_ENGINES(TableStatementsTest);
