// The main window as the user drives it, on every engine: a table chosen from
// the list is exactly that table for every command, whatever its name reads as
// (a statement, a qualified name, a quoted name), and the structure commands
// keep acting on the chosen table after the Data page ran a statement of its own.

#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

#include "app/CKestrelView.h"
#include "data/CRecordDlg.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "schema/CAddFieldDlg.h"
#include "schema/CCreateIndexDlg.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class TableIdentity : public MainWindowTest {
protected:
    TableIdentity() : MainWindowTest("Identity", true) {}

    // The index of the fresh database, as each engine's catalog tells.
    bool IndexExists(const std::string& name) {
        switch (GetEngine()) {
            case Engine::SQLite:
                return Raw().Scalar(
                           "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                           "name = '" +
                           name + "'") == "1";
            case Engine::PostgreSQL:
                return Raw().Scalar("SELECT count(*) FROM pg_indexes WHERE indexname = '" + name +
                                    "'") == "1";
            case Engine::MariaDB:
                return Raw().Scalar(
                           "SELECT count(DISTINCT index_name) FROM "
                           "information_schema.statistics WHERE table_schema = "
                           "database() AND index_name = '" +
                           name + "'") == "1";
        }
        return false;
    }
    // Runs Add... on the Data page, typing the two values and pressing OK.
    void AddRecord(const std::string& id, const std::string& value) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<CRecordDlg&>(d);
            auto& list = *dlg.Item<CListCtrl>(IDC_FIELD_LIST);
            for (const auto& [nRow, text] : {std::pair{0, id}, std::pair{1, value}}) {
                list.SetItemSelected(-1, false);
                list.SetItemSelected(nRow, true);
                SetWindowText(dlg.GetDlgItem(IDC_VALUE), text);
            }
            EXPECT_TRUE(CModalScript::Press(d, IDOK));
            return IDOK;
        });
        View().GetDataPage().Item<QPushButton>(IDC_ADD)->click();
        EXPECT_EQ(script.Runs(), 1u);
    }
};

}  // namespace

// Tables whose names read as a statement, as a qualified name of the victim
// or as its quoted name, beside the victim with a row and an index: each
// command acts on the chosen table alone.
TEST_P(TableIdentity, HostileNamesActOnlyOnTheChosenTable) {
    const std::string schema = GetEngine() == Engine::SQLite       ? "main"
                               : GetEngine() == Engine::PostgreSQL ? "public"
                                                                   : Db().Name();
    std::vector<std::string> hostile = {"SELECT 1; DROP TABLE victim", schema + ".victim",
                                        "\"victim\""};
    if (GetEngine() == Engine::MariaDB) {
        hostile.push_back("`victim`");
    }
    Raw().Exec("CREATE TABLE victim (id INTEGER PRIMARY KEY, v VARCHAR(10))");
    Raw().Exec("INSERT INTO victim VALUES (1, 'keep')");
    Raw().Exec("CREATE INDEX victim_ix ON victim (v)");
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const std::string t = Q(hostile[i]);
        const std::string ix = "hix" + std::to_string(i);
        Raw().Exec("CREATE TABLE " + t + " (hid INTEGER PRIMARY KEY, hv VARCHAR(10))");
        Raw().Exec("INSERT INTO " + t + " VALUES (1, 'h1')");
        Raw().Exec("INSERT INTO " + t + " VALUES (2, 'h2')");
        Raw().Exec("CREATE INDEX " + ix + " ON " + t + " (hv)");
    }
    Connect();
    CScriptedMessages messages;

    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const std::string& name = hostile[i];
        const std::string ix = "hix" + std::to_string(i);
        SCOPED_TRACE(name);
        ScopedStatementLog log;

        // Open, Fields, Indices, Data: the chosen table's.
        ASSERT_TRUE(ChooseTable(name));
        EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"hid", "hv"}));
        const std::vector<std::string> indices = Column(Indices(), 0);
        EXPECT_NE(std::find(indices.begin(), indices.end(), ix), indices.end());
        EXPECT_EQ(std::find(indices.begin(), indices.end(), "victim_ix"), indices.end());
        EXPECT_EQ(DataColumn(1), (std::vector<std::string>{"h1", "h2"}));

        // Add record, then Delete record of the row added.
        AddRecord("3", "h3");
        EXPECT_EQ(DataColumn(1), (std::vector<std::string>{"h1", "h2", "h3"}));
        View().GetDataPage().GetRowList().SetRowSelected(2, true);
        messages.Answer(MsgResult::Yes);
        View().GetDataPage().Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_EQ(DataColumn(1), (std::vector<std::string>{"h1", "h2"}));

        // Drop index: the chosen table's index.
        const int nRow =
            static_cast<int>(std::find(indices.begin(), indices.end(), ix) - indices.begin());
        Indices().SetItemSelected(nRow, true);
        messages.Answer(MsgResult::Yes);
        View().GetIndicesPage().Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_FALSE(IndexExists(ix));

        // Empty, then Delete.
        messages.Answer(MsgResult::Yes);
        View().Item<QPushButton>(IDC_EMPTY_TABLE)->click();
        EXPECT_EQ(Raw().Count(Q(name)), 0);
        messages.Answer(MsgResult::Yes);
        View().Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_EQ(Entries(m_pKestrel->Tables()).size(), hostile.size() - i);

        // Catalog calls got the name as listed and nothing else.
        for (const auto& call : log.CatalogCalls()) {
            EXPECT_EQ(call.table.value_or(""), name) << call.function;
        }
        // The victim is untouched.
        EXPECT_EQ(Raw().Query("SELECT id, v FROM victim"), (Rows{{"1", "keep"}}));
        EXPECT_TRUE(IndexExists("victim_ix"));
        EXPECT_EQ(messages.Unanswered(), 0u);
        EXPECT_EQ(messages.PendingAnswers(), 0u);
    }
    // Only the confirmations were asked: no failure was reported.
    for (const MessageRequest& request : messages.Requests()) {
        EXPECT_EQ(request.buttons, MsgButtons::YesNo) << request.text;
    }
}

// The Data page's own statement does not become the table of the structure
// commands: after Apply (or Add and Cancel), Create index, Drop index, Add
// field and Drop field act on the chosen table and its pages list it.
TEST_P(TableIdentity, TheStructureCommandsKeepTheChosenTableAfterApply) {
    Raw().Exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name VARCHAR(20), price INTEGER)");
    Raw().Exec("INSERT INTO products VALUES (1, 'pen', 2)");
    Raw().Exec("CREATE TABLE other (x INTEGER)");
    Connect();
    ASSERT_TRUE(ChooseTable("products"));
    CScriptedMessages messages;

    for (const bool bAddCancel : {false, true}) {
        SCOPED_TRACE(bAddCancel ? "Add and Cancel" : "Apply");
        // The user's own statement, over another table's columns even.
        SetWindowText(View().GetDataPage().GetDlgItem(IDC_SELECT), "SELECT x, 1 AS y FROM other");
        if (bAddCancel) {
            CModalScript script;
            script.Then([](QDialog&) { return IDCANCEL; });
            View().GetDataPage().Item<QPushButton>(IDC_ADD)->click();
        } else {
            View().GetDataPage().Item<QPushButton>(IDC_APPLY)->click();
        }
        WaitListed(View().GetDataPage());
        EXPECT_EQ(View().GetDataPage().GetRowModel().GetColumns().at(0).strName, "x");

        // Create index: the chosen table, its columns.
        {
            CModalScript script;
            script.Then([&](QDialog& d) {
                auto& dlg = dynamic_cast<CCreateIndexDlg&>(d);
                EXPECT_EQ(GetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME)), "products");
                auto* available = dlg.Item<CListBox>(IDC_AVAILABLE);
                EXPECT_EQ(Entries(*available), (std::vector<std::string>{"id", "name", "price"}));
                SetWindowText(dlg.GetDlgItem(IDC_INDEX_NAME), "ix_price");
                Pick(*available, 2);
                dlg.Item<QPushButton>(IDC_ADD_ONE)->click();
                EXPECT_TRUE(CModalScript::Press(d, IDOK));
                return IDOK;
            });
            View().GetIndicesPage().Item<QPushButton>(IDC_ADD)->click();
            EXPECT_EQ(script.Runs(), 1u);
        }
        EXPECT_TRUE(IndexExists("ix_price"));
        std::vector<std::string> indices = Column(Indices(), 0);
        ASSERT_NE(std::find(indices.begin(), indices.end(), "ix_price"), indices.end());

        // Drop index.
        Indices().SetItemSelected(
            static_cast<int>(std::find(indices.begin(), indices.end(), "ix_price") -
                             indices.begin()),
            true);
        messages.Answer(MsgResult::Yes);
        View().GetIndicesPage().Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_FALSE(IndexExists("ix_price"));
        indices = Column(Indices(), 0);
        EXPECT_EQ(std::find(indices.begin(), indices.end(), "ix_price"), indices.end());

        // Add field and Drop field on the Fields page.
        {
            const auto integer =
                std::find_if(View().GetDatabase().GetTypeList().GetTypes().begin(),
                             View().GetDatabase().GetTypeList().GetTypes().end(),
                             [](const CTypeInfo& type) { return type.m_nDataType == SQL_INTEGER; });
            ASSERT_NE(integer, View().GetDatabase().GetTypeList().GetTypes().end());
            CModalScript script;
            script.Then([&](QDialog& d) {
                auto& dlg = dynamic_cast<CAddFieldDlg&>(d);
                SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "note");
                EXPECT_TRUE(
                    Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), integer->m_strLocalTypeName));
                EXPECT_TRUE(CModalScript::Press(d, IDOK));
                return IDOK;
            });
            View().GetFieldsPage().Item<QPushButton>(IDC_ADD)->click();
            EXPECT_EQ(script.Runs(), 1u);
        }
        EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"id", "name", "price", "note"}));
        Fields().SetItemSelected(3, true);
        messages.Answer(MsgResult::Yes);
        View().GetFieldsPage().Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"id", "name", "price"}));
    }
    EXPECT_EQ(Raw().Query("SELECT id, name, price FROM products"), (Rows{{"1", "pen", "2"}}));
    for (const MessageRequest& request : messages.Requests()) {
        EXPECT_EQ(request.buttons, MsgButtons::YesNo) << request.text;
    }
}

KESTREL_INSTANTIATE_ENGINES(TableIdentity);
