#pragma once
// A private pair of odbcinst.ini and odbc.ini for the length of a test: the
// driver manager then sees exactly the data sources the test writes.

#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

class PrivateOdbcIni {
public:
    struct Source {
        std::string name;
        std::string driver;  // a driver of the system's odbcinst.ini, e.g. "SQLite3"
        std::vector<std::pair<std::string, std::string>> keys;
    };

    // User data sources go to ODBCINI, system ones to ODBCSYSINI's odbc.ini.
    explicit PrivateOdbcIni(const std::vector<Source>& userSources = {},
                            const std::vector<Source>& systemSources = {});
    PrivateOdbcIni(const PrivateOdbcIni&) = delete;
    PrivateOdbcIni& operator=(const PrivateOdbcIni&) = delete;
    ~PrivateOdbcIni();

    const std::string& Dir() const { return m_dir; }
    const std::string& UserIniPath() const { return m_userIni; }

private:
    std::string m_dir;
    std::string m_userIni;
    std::string m_oldSysIni;
    std::string m_oldIni;
    bool m_hadSysIni = false;
    bool m_hadIni = false;
};

}  // namespace kestrel::test
