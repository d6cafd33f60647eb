#include <gtest/gtest.h>

#include <filesystem>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/DriverOptions.h"
#include "tests/common/PrivateOdbcIni.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/TestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class DatabaseTest : public EngineTest {};
// SQLite's database files.
class DatabaseFileTest : public EngineTest {};
// Logins are refused by the server engines only: SQLite has none.
class DatabaseLoginTest : public EngineTest {};

}  // namespace

TEST_P(DatabaseTest, ConnectsByDriverStringAndByDataSourceName) {
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(("ODBC;" + Db().ConnectString()).c_str(), CDatabase::noOdbcDialog));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetConnect().rfind("ODBC;", 0), 0u);
    db.ExecuteSQL("CREATE TABLE t (a INTEGER)");
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.GetConnect(), "");

    // The same database through a user data source of a private odbc.ini.
    // The driver manager keeps what it read of a data source for the life of the
    // process, so each test names its own.
    const std::string dsn = std::string("Kestrel Test ") + EngineName(GetEngine());
    PrivateOdbcIni::Source source{dsn, *ConnectValue(Db().ConnectString(), "Driver"), {}};
    std::string login;
    if (GetEngine() == Engine::SQLite) {
        source.keys = {{"Database", Db().Name()}};
    } else {
        const std::string s = Db().ConnectString();
        source.keys = {{"Server", *ConnectValue(s, "Server")},
                       {"Servername", *ConnectValue(s, "Server")},
                       {"Port", *ConnectValue(s, "Port")},
                       {"Database", Db().Name()}};
        login =
            ";UID=" + *ConnectValue(s, "Uid") + ";PWD=" + ConnectValueText(*ConnectValue(s, "Pwd"));
    }
    PrivateOdbcIni ini({source});
    ASSERT_TRUE(db.Open(dsn.c_str(), false, false, ("ODBC;" + login).c_str(), true));
    EXPECT_NE(db.GetConnect().find("DSN=" + dsn), std::string::npos) << db.GetConnect();
    db.ExecuteSQL("INSERT INTO t (a) VALUES (1)");
}

TEST_P(DatabaseTest, OpenNeedsTheOdbcPrefix) {
    CDatabase db;
    EXPECT_FALSE(db.Open(nullptr, false, false, Db().ConnectString().c_str(), true));
    EXPECT_FALSE(db.IsOpen());
}

TEST_P(DatabaseTest, FailuresCarryTheDriversText) {
    CDatabase db;
    try {
        db.OpenEx("DSN=No Such Source Anywhere", CDatabase::noOdbcDialog);
        FAIL() << "connected to a data source that does not exist";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_strError.find("Data source name not found"), std::string::npos)
            << e.m_strError;
        EXPECT_EQ(e.m_strSQLState, "IM002");
    }
    EXPECT_FALSE(db.IsOpen());

    ASSERT_TRUE(db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    try {
        db.ExecuteSQL("SELEKT nonsense FROM nowhere");
        FAIL() << "a broken statement ran";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
        EXPECT_FALSE(e.m_strSQLState.empty());
        EXPECT_EQ(e.GetMessageText(), e.m_strError);
    }
    EXPECT_TRUE(db.IsOpen());
}

TEST_P(DatabaseTest, PromptForDataSourceAndItsCancel) {
    CScriptedPrompt prompt;
    CDatabase db;
    // Cancelled: no connection and no exception.
    prompt.AnswerSelect(std::nullopt);
    EXPECT_FALSE(db.Open("", false, false, "ODBC;", true));
    EXPECT_EQ(prompt.m_nSelectCalls, 1);
    EXPECT_FALSE(db.IsOpen());

    // Answered: the chosen connect string is used and completed.
    prompt.AnswerSelect(Db().ConnectString());
    ASSERT_TRUE(db.Open("", false, false, "ODBC;", true));
    EXPECT_EQ(prompt.m_nSelectCalls, 2);
    EXPECT_TRUE(db.IsOpen());
}

TEST_P(DatabaseLoginTest, LoginRefusedAsksForUserAndPassword) {
    const std::string right = Db().ConnectString();
    const std::string wrong = WithConnectValue(right, "Pwd", "not-the-password");

    {  // Without a prompt the refusal is an exception with the driver's words.
        CDatabase db;
        EXPECT_THROW(db.OpenEx(wrong.c_str()), CDBException);
        EXPECT_FALSE(db.IsOpen());
    }
    CScriptedPrompt prompt;
    CDatabase db;
    prompt.AnswerLogin(std::nullopt);
    EXPECT_FALSE(db.OpenEx(wrong.c_str()));  // the login prompt is cancelled
    EXPECT_EQ(prompt.m_nLoginCalls, 1);
    EXPECT_FALSE(prompt.m_strLoginMessage.empty());
    EXPECT_EQ(prompt.m_strLoginUser, *ConnectValue(right, "Uid"));
    EXPECT_FALSE(db.IsOpen());

    // First a wrong password again, then the right one.
    prompt.AnswerLogin(LoginAnswer{*ConnectValue(right, "Uid"), "still wrong"});
    prompt.AnswerLogin(LoginAnswer{*ConnectValue(right, "Uid"), *ConnectValue(right, "Pwd")});
    ASSERT_TRUE(db.OpenEx(wrong.c_str()));
    EXPECT_EQ(prompt.m_nLoginCalls, 3);
    EXPECT_TRUE(db.IsOpen());
}

// The login is asked with the user the data source stores; an empty user field
// keeps that user; a refused login (wrong password, or a user the server does
// not know) asks again instead of ending in an error.
TEST_P(DatabaseLoginTest, TheStoredUserIsOfferedAndKept) {
    const std::string password = *ConnectValue(Db().ConnectString(), "Pwd");
    const std::string dsn = std::string("Kestrel Login ") + EngineName(GetEngine());
    const std::string nobody = std::string("Kestrel No User ") + EngineName(GetEngine());
    std::vector<std::pair<std::string, std::string>> withoutUser = SourceKeys(Db(), false);
    withoutUser.pop_back();
    const std::string driver = *ConnectValue(Db().ConnectString(), "Driver");
    PrivateOdbcIni ini({{dsn, driver, SourceKeys(Db(), false)}, {nobody, driver, withoutUser}});

    CScriptedPrompt prompt;
    prompt.AnswerLogin(LoginAnswer{"", "not-the-password"});
    prompt.AnswerLogin(LoginAnswer{"", password});
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(("DSN=" + dsn).c_str()));
    EXPECT_EQ(prompt.m_nLoginCalls, 2);
    EXPECT_EQ(prompt.m_strLoginUser, "kestrel");
    EXPECT_EQ(ConnectValue(db.GetConnect(), "UID").value_or("kestrel"), "kestrel");
    db.Close();

    // No user stored and none typed: the driver tries another account, which
    // the server refuses; that is asked again like any refused login.
    prompt.AnswerLogin(LoginAnswer{"", password});
    prompt.AnswerLogin(std::nullopt);
    bool bOpened = true;
    EXPECT_NO_THROW(bOpened = db.OpenEx(("DSN=" + nobody).c_str()));
    EXPECT_FALSE(bOpened);
    EXPECT_EQ(prompt.m_nLoginCalls, 4);
    EXPECT_EQ(prompt.m_strLoginUser, "");
}

// A SQLite file that is not there is no empty database: the connection fails
// with a message that says so and no file is made, unless the data source or
// the connect string asks for one (NoCreat=0, what Kestrel's own ways to a new
// database give: WithFileCreation).
TEST_P(DatabaseFileTest, AMissingFileIsMadeOnlyWhereAskedFor) {
    CTempFolder folder;
    const std::string file = folder.File("gone.db");
    const std::string driver = *ConnectValue(Db().ConnectString(), "Driver");
    const std::string plain = "Kestrel File Plain";
    const std::string creates = "Kestrel File Creates";
    const std::string lower = "Kestrel File Lower";
    const std::string memory = "Kestrel File Memory";
    PrivateOdbcIni ini({{plain, driver, {{"Database", file}}},
                        {creates, driver, {{"Database", file}, {"NoCreat", "0"}}},
                        {lower, driver, {{"Database", file}, {"nocreat", "no"}}},
                        {memory, driver, {{"Database", ":memory:"}}}});
    const std::string direct = "DRIVER={" + driver + "};Database=" + file + ";";
    const struct {
        std::string connect;
        bool bMade;           // connected, the file made
        const char* message;  // else a part of the message
    } cases[] = {
        {"DSN=" + plain, false, "does not exist"},
        {"DSN=" + plain + ";NoCreat=0", true, ""},
        {"DSN=" + creates, true, ""},
        {"DSN=" + lower, true, ""},
        {WithFileCreation("DSN=" + creates + ";NoCreat=1"), false, "does not exist"},
        {direct, false, "does not exist"},
        {WithFileCreation(direct), true, ""},
        {"DRIVER={" + driver + "};", false, "names no database file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connect);
        std::filesystem::remove(file);
        CDatabase db;
        if (c.bMade) {
            EXPECT_TRUE(db.OpenEx(c.connect.c_str(), CDatabase::noOdbcDialog));
            EXPECT_TRUE(std::filesystem::exists(file));
            continue;
        }
        try {
            db.OpenEx(c.connect.c_str(), CDatabase::noOdbcDialog);
            ADD_FAILURE() << "connected";
        } catch (const CDBException& e) {
            EXPECT_NE(e.GetMessageText().find(c.message), std::string::npos) << e.GetMessageText();
            if (std::string(c.message) == "does not exist") {
                EXPECT_NE(e.GetMessageText().find(file), std::string::npos);
            }
            EXPECT_EQ(e.m_strSQLState, "HY000");  // the driver's own record stays
        }
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(file));
    }

    // An in-memory database is no file to look for.
    CDatabase db;
    EXPECT_TRUE(db.OpenEx(("DSN=" + memory).c_str(), CDatabase::noOdbcDialog));
}

KESTREL_INSTANTIATE_ENGINES(DatabaseTest);
KESTREL_INSTANTIATE_SQLITE(DatabaseFileTest);
INSTANTIATE_TEST_SUITE_P(Servers, DatabaseLoginTest,
                         ::testing::Values(Engine::PostgreSQL, Engine::MariaDB), EngineParamName());
