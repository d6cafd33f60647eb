#include "tests/common/TestRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// The tests see the installed drivers but no data source of the machine, and
// the PostgreSQL driver's communication log (on in Debian's registration)
// stays off, so test runs leave no log files behind.
std::filesystem::path PrivateDriverConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-odbc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    std::ifstream in("/etc/odbcinst.ini");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(pattern + "/odbcinst.ini")
        << std::regex_replace(text.str(), std::regex("CommLog=1"), "CommLog=0");
    std::ofstream(pattern + "/odbc.ini");
    ::setenv("ODBCSYSINI", pattern.c_str(), 1);
    ::setenv("ODBCINI", (pattern + "/user-odbc.ini").c_str(), 1);
    return pattern;
}

}  // namespace

namespace kestrel::test {

int RunAllTests(int argc, char** argv) {
    // Texts are UTF-8 in the locale's multibyte encoding, as in the application.
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::filesystem::path config = PrivateDriverConfig();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return status;
}

}  // namespace kestrel::test
