#include "tests/common/TestRun.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/common/TestSupport.h"

namespace {

// The tests see the installed drivers but no data source of the machine, and
// the PostgreSQL driver's communication log (on in Debian's registration)
// stays off, so test runs leave no log files behind.
void UsePrivateDriverConfig(const kestrel::test::CTempFolder& folder) {
    std::ifstream in("/etc/odbcinst.ini");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(folder.File("odbcinst.ini"))
        << std::regex_replace(text.str(), std::regex("CommLog=1"), "CommLog=0");
    std::ofstream(folder.File("odbc.ini"));
    ::setenv("ODBCSYSINI", folder.Path().c_str(), 1);
    ::setenv("ODBCINI", folder.File("user-odbc.ini").c_str(), 1);
}

}  // namespace

namespace kestrel::test {

int RunAllTests(int argc, char** argv) {
    // Texts are UTF-8 in the locale's multibyte encoding, as in the application.
    std::setlocale(LC_ALL, "C.UTF-8");
    const CTempFolder config("kestrel-odbc");
    UsePrivateDriverConfig(config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace kestrel::test
