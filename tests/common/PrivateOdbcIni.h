#pragma once
// A private pair of odbcinst.ini and odbc.ini for the length of a test: the
// driver manager then sees exactly the data sources the test writes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestSupport.h"

namespace kestrel::test {

class PrivateOdbcIni {
public:
    struct Source {
        std::string name;
        std::string driver;  // a driver of the system's odbcinst.ini, e.g. "SQLite3"
        std::vector<std::pair<std::string, std::string>> keys;
    };

    // User data sources go to ODBCINI, system ones to ODBCSYSINI's odbc.ini.
    // The driver manager reads ODBCSYSINI once per process, so when it is set
    // already the system sources go into that folder's odbc.ini for the
    // length of the object, and ODBCSYSINI stays as it is.
    explicit PrivateOdbcIni(const std::vector<Source>& userSources = {},
                            const std::vector<Source>& systemSources = {});
    PrivateOdbcIni(const PrivateOdbcIni&) = delete;
    PrivateOdbcIni& operator=(const PrivateOdbcIni&) = delete;
    ~PrivateOdbcIni();

    const std::string& Dir() const { return m_dir.Path(); }
    const std::string& UserIniPath() const { return m_userIni; }
    const std::string& SystemIniPath() const { return m_systemIni; }

private:
    CTempFolder m_dir{"kestrel-ini"};
    std::string m_userIni;
    std::string m_systemIni;
    std::optional<std::string> m_oldSystemSources;  // to put back into m_systemIni
    std::string m_oldIni;
    bool m_hadIni = false;
    std::optional<std::string> m_oldSysIni;
    bool m_bSetSysIni = false;
};

}  // namespace kestrel::test
