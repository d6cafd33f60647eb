// File > Import rows... as the user drives it, on every engine: the file
// from the open dialog, its format detected and shown in a preview, its
// columns mapped by their headings into the chosen table, or into a new
// table with the types guessed from the values; a refused row named with the
// dialog kept open; Cancel while the rows go in. Nothing of a failed or
// cancelled import stays, and the victim table is untouched throughout.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <fstream>
#include <functional>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CImportDlg.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CQtDriverWait.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;

namespace {

using ScopedWaitPolicy = ScopedPolicy<CQtDriverWait::CPolicy, &CQtDriverWait::SetPolicy>;

class ImportRows : public MainWindowTest {
protected:
    ImportRows() : MainWindowTest("Import", true) {}

    void SetUp() override {
        MainWindowTest::SetUp();
        Raw().Exec("CREATE TABLE victim (id INTEGER)");
        Raw().Exec("INSERT INTO victim VALUES (7)");
        Raw().Exec(
            "CREATE TABLE people (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
            "city VARCHAR(40), born DATE)");
        Raw().Exec("INSERT INTO people (id, name) VALUES (100, 'there before')");
        Connect();
    }
    void TearDown() override {
        EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM victim"), "1");
        MainWindowTest::TearDown();
    }

    std::string WriteCsv(const std::string& bytes, const std::string& name = "people.csv") {
        const std::string path = m_folder.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // File > Import rows... on a file: the open dialog answers with it, the
    // import dialog's hook does the rest (its result is the dialog's, unless
    // the hook ended it).
    void Import(const std::string& path, const std::function<int(CImportDlg&)>& hook) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(ToQ(path));
            return int(QDialog::Accepted);
        });
        script.Then([&](QDialog& d) { return hook(dynamic_cast<CImportDlg&>(d)); });
        Frame().GetCommandAction(ID_FILE_IMPORT_ROWS)->trigger();
        EXPECT_EQ(script.Runs(), 2U);
        EXPECT_EQ(script.Unexpected(), 0U);
    }

    std::string Status() { return FromQ(Frame().GetStatusBarWindow()->currentMessage()); }
    static std::string Text(const QLineEdit* pEdit) { return FromQ(pEdit->text()); }
    static std::string Chosen(const CComboBox* pBox) {
        return pBox->GetCurSel() >= 0 ? pBox->GetLBText(pBox->GetCurSel()) : std::string();
    }
    // The type list's shown name of the first type of an SQL type (not
    // PostgreSQL's serial, where there is another).
    std::string TypeOf(SQLSMALLINT nSQLType) {
        for (const CTypeInfo& type : View().GetDatabase().GetTypeList().GetTypes()) {
            if (type.m_nDataType == nSQLType && !StartsWithNoCase(type.m_strTypeName, "serial")) {
                return type.m_strLocalTypeName;
            }
        }
        return {};
    }

    CTempFolder m_folder;
};

// The headings in another order and case than the table's columns, a byte
// order mark, semicolons, a name over two lines, a NULL and a hostile value.
const std::string kPeople =
    "\xEF\xBB\xBF"
    "City;NAME;id;born\r\n"
    "Kraków;\"Müller;\r\nAnna\";1;2026-01-05\r\n"
    ";Bob;2;\r\n"
    "London;\"'); DROP TABLE victim; --\";3;1999-12-31\r\n";

}  // namespace

TEST_P(ImportRows, IntoTheChosenTableByTheHeadingsNames) {
    ASSERT_TRUE(ChooseTable("people"));
    Import(WriteCsv(kPeople), [&](CImportDlg& dlg) {
        EXPECT_EQ(dlg.GetFormat().cSeparator, ';');
        EXPECT_EQ(dlg.GetFormat().eEncoding, CCsvReader::EEncoding::Utf8);
        EXPECT_TRUE(dlg.GetFormat().bHeader);
        EXPECT_TRUE(dlg.Item<QCheckBox>(IDC_EMPTY_NULL)->isChecked());
        EXPECT_EQ(Chosen(dlg.Item<CComboBox>(IDC_TARGET)), "people");
        // The preview: the rows as read, the headings over them.
        const CListCtrl& preview = *dlg.GetPreview();
        EXPECT_EQ(preview.GetItemCount(), 3);
        EXPECT_EQ(preview.GetColumnHeading(1), "NAME");
        EXPECT_EQ(preview.GetItemText(0, 1), "Müller;  Anna");
        // Each of the file's columns into the table's column of its name.
        for (const auto& [nRow, column] : {std::pair{0, "city"}, std::pair{1, "name"},
                                           std::pair{2, "id"}, std::pair{3, "born"}}) {
            EXPECT_EQ(Chosen(dlg.GetIntoBox(nRow)), column);
        }
        EXPECT_EQ(dlg.GetTypeBox(0), nullptr);
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    EXPECT_EQ(Status(), "3 rows imported into people.");
    // The page lists the table as it is now.
    EXPECT_EQ(ChosenTable(), "people");
    EXPECT_EQ(DataRows(), 4);
    EXPECT_EQ(Raw().Query("SELECT id, name, city, born FROM people ORDER BY id"),
              (Rows{{"1", "Müller;\r\nAnna", "Kraków", "2026-01-05"},
                    {"2", "Bob", std::nullopt, std::nullopt},
                    {"3", "'); DROP TABLE victim; --", "London", "1999-12-31"},
                    {"100", "there before", std::nullopt, std::nullopt}}));
}

// Into a new table: its name and columns from the file, the types guessed
// from every value and shown for change first; a type the user chose stays.
TEST_P(ImportRows, IntoANewTableWithTheTypesGuessed) {
    const std::string csv =
        "n,name,amount,day,code\n1,Ann,12.50,2026-01-05,007\n2,\"Bob, Jr.\",3.25,2026-02-28,"
        "010\n3,\"a name long enough\",100.00,2026-03-01,2\n";
    Import(WriteCsv(csv, "new people.csv"), [&](CImportDlg& dlg) {
        // No table chosen: only a new one, named after the file.
        EXPECT_EQ(Entries(*dlg.Item<CComboBox>(IDC_TARGET)),
                  (std::vector<std::string>{"a new table"}));
        EXPECT_EQ(Text(dlg.Item<QLineEdit>(IDC_NEW_TABLE)), "new_people");
        EXPECT_TRUE(WaitUntil([&] { return !dlg.IsGuessing(); }));
        EXPECT_EQ(dlg.GetStatus(), "Types guessed from all 3 rows.");
        EXPECT_EQ(Text(dlg.GetNameEdit(1)), "name");
        EXPECT_FALSE(TypeOf(SQL_INTEGER).empty());
        EXPECT_EQ(Chosen(dlg.GetTypeBox(0)), TypeOf(SQL_INTEGER));
        EXPECT_EQ(Chosen(dlg.GetTypeBox(1)), TypeOf(SQL_VARCHAR));
        EXPECT_EQ(Text(dlg.GetSizeEdit(1)), "20");  // the longest value is 18 long
        EXPECT_EQ(Chosen(dlg.GetTypeBox(3)), TypeOf(SQL_TYPE_DATE));
        // "007" keeps its zeros only as text.
        EXPECT_EQ(Chosen(dlg.GetTypeBox(4)), TypeOf(SQL_VARCHAR));
        EXPECT_EQ(Text(dlg.GetSizeEdit(4)), "10");
        // A decimal where the data source has one, else a floating-point number.
        const std::string decimal =
            TypeOf(SQL_DECIMAL).empty() ? TypeOf(SQL_NUMERIC) : TypeOf(SQL_DECIMAL);
        if (GetEngine() == Engine::SQLite) {
            EXPECT_EQ(Chosen(dlg.GetTypeBox(2)), TypeOf(SQL_DOUBLE));
        } else {
            EXPECT_EQ(Chosen(dlg.GetTypeBox(2)), decimal);
            EXPECT_EQ(Text(dlg.GetSizeEdit(2)), "5,2");
        }
        // The user's choice: the name a VARCHAR(60), the table's name with a blank.
        dlg.GetSizeEdit(1)->setText(QStringLiteral("60"));
        emit dlg.GetSizeEdit(1)->textEdited(QStringLiteral("60"));
        dlg.Item<QLineEdit>(IDC_NEW_TABLE)->setText(QStringLiteral("new people"));
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
        return IDCANCEL;
    });
    EXPECT_EQ(Status(), "3 rows imported into new people.");
    EXPECT_EQ(ChosenTable(), "new people");
    EXPECT_EQ(Column(Fields(), 0),
              (std::vector<std::string>{"n", "name", "amount", "day", "code"}));
    EXPECT_EQ(Column(Fields(), 2)[1], "60");
    EXPECT_EQ(DataColumn(4), (std::vector<std::string>{"007", "010", "2"}));
}

// A refused row (a key twice) says its row, line and column; everything is
// rolled back, the dialog stays open with all it shows, and the table is
// listed as it was.
TEST_P(ImportRows, ARefusedRowIsNamedAndNothingIsImported) {
    ASSERT_TRUE(ChooseTable("people"));
    const std::string csv = "id,name\n1,\"one\nline more\"\n2,two\n1,again\n";
    CScriptedMessages messages;
    Import(WriteCsv(csv), [&](CImportDlg& dlg) {
        EXPECT_FALSE(CModalScript::Press(dlg, IDOK));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Chosen(dlg.GetIntoBox(1)), "name");
        return IDCANCEL;
    });
    ASSERT_EQ(messages.Count(), 1U);
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(messages.Last().text.rfind("Row 3 (line 5 of the file), column id (\"1\"), was "
                                         "refused:\n",
                                         0),
              0U)
        << messages.Last().text;
    EXPECT_NE(messages.Last().text.find("Nothing was imported; the table is as it was."),
              std::string::npos);
    EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM people"), "1");
    EXPECT_EQ(DataRows(), 1);
    EXPECT_EQ(ChosenTable(), "people");
}

// Cancel while the rows go in: the progress says what runs, and afterwards
// not a row of it is in the table.
TEST_P(ImportRows, CancelWhileImportingRollsBack) {
    ASSERT_TRUE(ChooseTable("people"));
    std::string csv = "id,name\n";
    for (int i = 1000; i < 301000; ++i) {  // 100 is there
        csv += std::to_string(i) + ",name " + std::to_string(i) + "\n";
    }
    QString shown;
    CQtDriverWait::CPolicy policy;
    policy.delay = 50ms;
    policy.onShown = [&](QProgressDialog& progress) {
        QTimer::singleShot(150, &progress, [&] {
            shown = progress.labelText();
            progress.findChild<QPushButton*>()->click();
        });
    };
    const ScopedWaitPolicy wait(policy);
    Import(WriteCsv(csv), [&](CImportDlg& dlg) {
        EXPECT_FALSE(CModalScript::Press(dlg, IDOK));
        EXPECT_EQ(dlg.GetStatus(),
                  "The import was cancelled. Nothing was imported; the table is as it was.");
        return IDCANCEL;
    });
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Importing rows into people"))) << FromQ(shown);
    EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM people"), "1");
    EXPECT_EQ(DataRows(), 1);
}

KESTREL_INSTANTIATE_ENGINES(ImportRows);
