/*
 * Plays a user at the data source dialogs and checks the connect string or ini entry that comes
 * out. Where a dialog runs modally, the test queues hooks in a CModalScript first, then makes the
 * call that opens the dialog. Each hook runs inside that call, works the dialog and returns its
 * result, and ExpectAllAnswered afterwards checks that hooks and dialogs matched. The test of
 * refused input on the driver page needs no script: it builds its dialogs itself and presses OK
 * directly. Sources are set up in a PrivateOdbcIni, which has to exist before a dialog reads the
 * list.
 */
#include <gtest/gtest.h>
#include <odbcinst.h>

#include <QFileDialog>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "framework/odbc/CDatabase.h"
#include "framework/odbc/ConnectString.h"
#include "framework/ui/prompt/CNewDataSourceDlg.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"
#include "framework/ui/prompt/CSelectDataSourceDlg.h"
#include "tests/common/PrivateOdbcIni.h"
#include "tests/prompt/PromptTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// A folder of its own for database files, removed afterwards.
class CTempDir {
public:
    CTempDir() {
        // mkdtemp writes the real name over the six X's in place, so the pattern has to be a
        // writable string and holds the folder's path after the call. If it fails, m_path stays
        // empty.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrel-prompt-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    ~CTempDir() {
        // The overload with an error code reports a failed removal instead of throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TEST(SelectDataSourceDialog, ListsUserAndSystemSourcesAndReturnsTheChosenOne) {
    PrivateOdbcIni ini({{"Prompt List Alpha", "SQLite3", {{"Database", "/tmp/none.db"}}},
                        {"Prompt List Beta", "PostgreSQL Unicode", {}}},
                       {{"Prompt List Gamma", "MariaDB Unicode", {}}});

    struct Case {
        const char* what;
        std::string connect;  // given to the prompt
        // Runs while the dialog is open and returns the dialog's result code, as a hook has to.
        std::function<int(CSelectDataSourceDlg&)> answer;
        // nullopt means the prompt was cancelled, which is not the same as an empty connect
        // string.
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"OK on a user source", "",
         [](CSelectDataSourceDlg& dialog) {
             // OK with nothing chosen is refused and keeps the dialog open.
             EXPECT_NE(Accept(dialog), QDialog::Accepted);
             EXPECT_FALSE(dialog.ErrorText().isEmpty());
             EXPECT_TRUE(dialog.SelectDataSource("Prompt List Beta"));
             return Accept(dialog);
         },
         "DSN=Prompt List Beta;"},
        {"double click on a system source", "",
         [](CSelectDataSourceDlg& dialog) {
             const auto items =
                 dialog.DataSourceList().findItems("Prompt List Gamma", Qt::MatchExactly);
             EXPECT_EQ(items.size(), 1);
             // EXPECT_EQ does not stop the hook, so the empty list is checked again before front()
             // is called on it.
             if (!items.isEmpty()) {
                 emit dialog.DataSourceList().itemDoubleClicked(items.front(), 0);
             }
             // OK is not pressed here: the dialog's own handling of the double click has to have
             // accepted it already.
             return dialog.result();
         },
         "DSN=Prompt List Gamma;"},
        {"the caller's other keywords stay", "UID=alice",
         [](CSelectDataSourceDlg& dialog) {
             // The letter case differs from the ini file on purpose: the source is found all the
             // same, and the result carries the stored spelling, Prompt List Alpha.
             EXPECT_TRUE(dialog.SelectDataSource("prompt list ALPHA"));
             return Accept(dialog);
         },
         "DSN=Prompt List Alpha;UID=alice"},
        {"a data source the caller named is preselected", "DSN=Prompt List Gamma",
         [](CSelectDataSourceDlg& dialog) {
             // Checked before the hook chooses anything, so the selection can only come from the
             // caller's string. The expected result has one DSN, not the caller's and the chosen
             // one side by side.
             EXPECT_EQ(dialog.SelectedDataSource(), "Prompt List Gamma");
             return Accept(dialog);
         },
         "DSN=Prompt List Gamma;"},
        {"cancel", "",
         [](CSelectDataSourceDlg& dialog) {
             // A source is chosen first, so the nullopt shows that Cancel drops a selection
             // already made.
             EXPECT_TRUE(dialog.SelectDataSource("Prompt List Beta"));
             return Reject(dialog);
         },
         std::nullopt},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModalScript script;
        // Checks the list in every case before the case's own answer runs. The captured c is still
        // valid, as the hook is used within this turn of the loop.
        script.Then(For<CSelectDataSourceDlg>([&](CSelectDataSourceDlg& dialog) {
            using Entry = std::tuple<std::string, std::string, bool>;
            std::vector<Entry> listed;
            for (const DataSourceEntry& entry : dialog.Entries()) {
                listed.emplace_back(entry.name, entry.driver, entry.bSystem);
            }
            const std::vector<Entry> expected = {{"Prompt List Alpha", "SQLite3", false},
                                                 {"Prompt List Beta", "PostgreSQL Unicode", false},
                                                 {"Prompt List Gamma", "MariaDB Unicode", true}};
            // Vectors compare in order, so this fixes the sequence as well as the content: the
            // user sources, then the system one.
            EXPECT_EQ(listed, expected);
            return c.answer(dialog);
        }));
        CQtConnectionPrompt prompt;
        EXPECT_EQ(prompt.SelectDataSource(c.connect), c.expected);
        ExpectAllAnswered(script);
    }
}

TEST(SelectDataSourceDialog, DriverRouteConnectsToAFreshSqliteFile) {
    PrivateOdbcIni ini;
    CTempDir dir;
    const std::string file = dir.File("fresh database.db");

    CModalScript script;
    script.Then(For<CSelectDataSourceDlg>([&](CSelectDataSourceDlg& dialog) {
        dialog.ShowDriverPage();
        EXPECT_FALSE(dialog.DriverForm().IsDatabaseFileShown());
        EXPECT_TRUE(dialog.DriverForm().SelectDriver("SQLite3"));
        EXPECT_TRUE(dialog.DriverForm().IsDatabaseFileShown());
        // Opens the file dialog and returns once the second hook has answered it, so the next line
        // can already read the chosen path.
        dialog.DriverForm().OnBrowseFile();
        EXPECT_EQ(dialog.DriverForm().DatabaseFile(), Q(file));
        // Blank lines and spaces around the equals sign have to be accepted.
        dialog.DriverForm().SetKeywords("\nTimeout = 2000\n\n");
        return Accept(dialog);
    }));
    script.Then(For<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(Q(file));
        return Accept(dialog);
    }));
    CQtConnectionPrompt prompt;
    // Declared after the prompt, so it is destroyed first and the previous prompt is back before
    // this one goes away.
    CInstalledPrompt installed(&prompt);

    CDatabase db;
    // The empty string names no source and the options do not include noOdbcDialog, so the
    // connection has to ask the installed prompt.
    ASSERT_TRUE(db.OpenEx("", 0));
    // substr(5) cuts the five characters of "ODBC;" and leaves the plain keyword list.
    EXPECT_EQ(ConnectValue(db.GetConnect().substr(5), "Database"), file) << db.GetConnect();
    db.ExecuteSQL("CREATE TABLE t (a INTEGER)");
    db.Close();
    EXPECT_TRUE(std::filesystem::exists(file));
    ExpectAllAnswered(script);
}

TEST(SelectDataSourceDialog, DriverRouteRefusesIncompleteOrUnsafeInput) {
    PrivateOdbcIni ini;
    const std::string file = "/tmp/kestrel-prompt-unused.db";
    struct Case {
        const char* driver;
        std::string file;
        const char* keywords;
        const char* error;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"", "", "", "Choose a driver"},
        {"SQLite3", "", "", "database file"},
        {"SQLite3", file, "PWD=secret", "Passwords are not typed here"},
        {"SQLite3", file, "Timeout=1\n password = secret", "Passwords are not typed here"},
        {"SQLite3", file, "Timeout 2000", "Line 1 is not of the form keyword=value"},
        {"SQLite3", file, "\n=2000", "Line 2 has no keyword"},
        {"SQLite3", file, "Driver=PostgreSQL Unicode", "Choose the driver from the list"},
        {"SQLite3", file, "DSN=Other", "cannot be used here"},
        {"SQLite3", file, "Database=/tmp/other.db", "\"Database file\" field"},
        {"SQLite3", "/tmp/a;LoadExt=x.db", "", "cannot take a file name"},
        {"PostgreSQL Unicode", "", "Server=a\nSERVER=b", "given twice"},
        {"PostgreSQL Unicode", "", "Bad-Key=1", "letters, digits and underscores"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " / " + c.keywords);
        CSelectDataSourceDlg dialog(nullptr);
        dialog.ShowDriverPage();
        if (*c.driver != '\0') {
            ASSERT_TRUE(dialog.DriverForm().SelectDriver(c.driver));
        }
        dialog.DriverForm().SetDatabaseFile(Q(c.file));
        dialog.DriverForm().SetKeywords(c.keywords);
        EXPECT_NE(Accept(dialog), QDialog::Accepted);
        EXPECT_TRUE(dialog.ErrorText().contains(c.error)) << dialog.ErrorText().toStdString();
        // A message about a refused password must not repeat the password.
        EXPECT_FALSE(dialog.ErrorText().contains("secret"));
    }

    // Values are braced: none of them can add a keyword of its own.
    CSelectDataSourceDlg dialog(nullptr);
    dialog.ShowDriverPage();
    ASSERT_TRUE(dialog.DriverForm().SelectDriver("PostgreSQL Unicode"));
    EXPECT_FALSE(dialog.DriverForm().IsDatabaseFileShown());
    // Unbraced, this would read as Options=a followed by a DSN keyword. The checks below want the
    // whole text back as the value of Options, braces included, and no DSN at all.
    dialog.DriverForm().SetKeywords("Server=localhost\nOptions=a;DSN=evil{x}");
    ASSERT_EQ(Accept(dialog), QDialog::Accepted) << dialog.ErrorText().toStdString();
    const std::string& connect = dialog.ConnectString();
    EXPECT_EQ(connect.rfind("DRIVER={PostgreSQL Unicode};", 0), 0u) << connect;
    EXPECT_EQ(ConnectValue(connect, "DRIVER"), "PostgreSQL Unicode");
    EXPECT_EQ(ConnectValue(connect, "Server"), "localhost");
    EXPECT_EQ(ConnectValue(connect, "Options"), "a;DSN=evil{x}");
    EXPECT_EQ(ConnectValue(connect, "DSN"), std::nullopt);
}

TEST(NewDataSourceDialog, WritesAUserDataSourceWithoutAPassword) {
    PrivateOdbcIni ini({{"Prompt New Existing", "SQLite3", {}}},
                       {{"Prompt New System", "SQLite3", {}}});
    CTempDir dir;
    const std::string file = dir.File("added.db");

    struct Refusal {
        const char* name;
        const char* driver;
        const char* keywords;
        const char* error;  // a part of the message
    };
    // One dialog takes all the rows in turn, and a row with an empty driver leaves the earlier
    // choice alone. The row without a driver therefore has to come first, before SQLite3 is
    // selected.
    const std::vector<Refusal> refusals = {
        {"Prompt New Added", "", "", "Choose a driver"},
        {"", "SQLite3", "", "Type a name"},
        {"Prompt [New]", "SQLite3", "", "cannot contain"},
        {"Prompt=New", "SQLite3", "", "cannot contain"},
        {"Prompt;New", "SQLite3", "", "cannot contain"},
        {"A name much longer than thirty-two bytes", "SQLite3", "", "too long"},
        {"prompt new EXISTING", "SQLite3", "", "already exists"},
        {"Prompt New System", "SQLite3", "", "system data source named"},
        {"Prompt New Added", "SQLite3", "PWD=secret", "Passwords are not typed here"},
        {"Prompt New Added", "SQLite3", "Password=secret", "Passwords are not typed here"},
    };

    const auto newSource = [&](CNewDataSourceDlg& dialog) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(r.name) + " / " + r.keywords);
            dialog.SetName(r.name);
            if (*r.driver != '\0') {
                EXPECT_TRUE(dialog.DriverForm().SelectDriver(r.driver));
                dialog.DriverForm().SetDatabaseFile(Q(file));
            }
            dialog.DriverForm().SetKeywords(r.keywords);
            EXPECT_NE(Accept(dialog), QDialog::Accepted);
            EXPECT_TRUE(dialog.ErrorText().contains(r.error)) << dialog.ErrorText().toStdString();
        }
        // The fields still hold the last refused input, so each is set again; the keywords replace
        // the Password=secret line.
        dialog.SetName("Prompt New Added");
        dialog.SetDescription("Made by a test");
        EXPECT_TRUE(dialog.DriverForm().SelectDriver("SQLite3"));
        dialog.DriverForm().SetDatabaseFile(Q(file));
        dialog.DriverForm().SetKeywords("Timeout=1500");
        return Accept(dialog);
    };
    // The hooks go in the order the dialogs start: New... opens within the selection.
    CModalScript script;
    script.Then(For<CSelectDataSourceDlg>([&](CSelectDataSourceDlg& dialog) {
        // Returns only after the second hook has finished the new source's dialog, refusals
        // included.
        dialog.OnNewDataSource();
        // The list is read again and the new source chosen.
        EXPECT_EQ(dialog.SelectedDataSource(), "Prompt New Added");
        // One user source and one system source from the start, plus the one just added.
        EXPECT_EQ(dialog.Entries().size(), 3u);
        return Accept(dialog);
    }));
    script.Then(For<CNewDataSourceDlg>(newSource));
    CQtConnectionPrompt prompt;
    const std::optional<std::string> chosen = prompt.SelectDataSource("");
    ExpectAllAnswered(script);
    // The source just added makes its file: the way to a new database.
    ASSERT_EQ(chosen, "DSN=Prompt New Added;NoCreat=0;");

    const std::string user = ReadFile(ini.UserIniPath());
    EXPECT_NE(user.find("[Prompt New Added]"), std::string::npos) << user;
    // Keyword and value are looked for separately, so the spacing the ini file is written with
    // does not matter.
    for (const char* part : {"SQLite3", "Made by a test", "Timeout", "1500", file.c_str()}) {
        EXPECT_NE(user.find(part), std::string::npos) << part << "\n" << user;
    }
    EXPECT_EQ(user.find("secret"), std::string::npos) << user;
    EXPECT_EQ(user.find("PWD"), std::string::npos) << user;
    EXPECT_EQ(ReadFile(ini.SystemIniPath()).find("Prompt New Added"), std::string::npos);
    // The configuration mode belongs to the whole process. Left at user or system only after the
    // write, it would hide the other kind of source from whatever reads them next.
    UWORD mode = 0;
    ASSERT_TRUE(SQLGetConfigMode(&mode));
    EXPECT_EQ(mode, ODBC_BOTH_DSN);

    // The new source works.
    CDatabase db;
    // The ASSERT_EQ above has made sure that chosen holds a value. The script has no hook left, so
    // this connection must manage without a dialog.
    ASSERT_TRUE(db.OpenEx(chosen->c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("CREATE TABLE t (a INTEGER)");
    db.Close();
    EXPECT_TRUE(std::filesystem::exists(file));
}
