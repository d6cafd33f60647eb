#include "tests/common/PrivateOdbcIni.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kestrel::test {

namespace {

void WriteSources(const std::string& path, const std::vector<PrivateOdbcIni::Source>& sources) {
    std::ofstream out(path);
    for (const auto& source : sources) {
        out << "[" << source.name << "]\nDriver=" << source.driver << "\n";
        for (const auto& [key, value] : source.keys) {
            out << key << "=" << value << "\n";
        }
        out << "\n";
    }
}

}  // namespace

PrivateOdbcIni::PrivateOdbcIni(const std::vector<Source>& userSources,
                               const std::vector<Source>& systemSources) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-ini-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_dir = pattern;
    // The drivers stay those the process saw so far.
    const char* sysIni = std::getenv("ODBCSYSINI");
    const std::string drivers = sysIni ? std::string(sysIni) + "/odbcinst.ini" : "/etc/odbcinst.ini";
    std::filesystem::copy_file(drivers, m_dir + "/odbcinst.ini");
    WriteSources(m_dir + "/odbc.ini", systemSources);
    m_userIni = m_dir + "/user-odbc.ini";
    WriteSources(m_userIni, userSources);

    if (const char* old = std::getenv("ODBCSYSINI")) {
        m_hadSysIni = true;
        m_oldSysIni = old;
    }
    if (const char* old = std::getenv("ODBCINI")) {
        m_hadIni = true;
        m_oldIni = old;
    }
    ::setenv("ODBCSYSINI", m_dir.c_str(), 1);
    ::setenv("ODBCINI", m_userIni.c_str(), 1);
}

PrivateOdbcIni::~PrivateOdbcIni() {
    if (m_hadSysIni) {
        ::setenv("ODBCSYSINI", m_oldSysIni.c_str(), 1);
    } else {
        ::unsetenv("ODBCSYSINI");
    }
    if (m_hadIni) {
        ::setenv("ODBCINI", m_oldIni.c_str(), 1);
    } else {
        ::unsetenv("ODBCINI");
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

}  // namespace kestrel::test
