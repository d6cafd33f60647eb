/*
 * Writes the test's data sources to ini files and points the ODBC environment variables at them.
 * The user file is new each time; the system file goes either into the rig's existing folder or
 * into a folder made here. The constructor notes which way it went and what was there before, and
 * the destructor undoes just that.
 */
#include "tests/common/PrivateOdbcIni.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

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
    m_userIni = m_dir.File("user-odbc.ini");
    WriteSources(m_userIni, userSources);

    if (const char* old = std::getenv("ODBCINI")) {
        m_hadIni = true;
        // Copied at once, since the setenv below may invalidate the pointer from getenv.
        m_oldIni = old;
    }
    ::setenv("ODBCINI", m_userIni.c_str(), 1);

    // The test rig's own driver configuration (TestMain) lives in the temporary
    // folder; a configuration of the machine is never written to.
    const char* sysIni = std::getenv("ODBCSYSINI");
    // The closing slash keeps a sibling out: "/tmpfoo" does not start with "/tmp/".
    const std::string temp = std::filesystem::temp_directory_path().string() + "/";
    if (sysIni != nullptr && std::string_view(sysIni).starts_with(temp)) {
        m_systemIni = std::string(sysIni) + "/odbc.ini";
        std::ifstream in(m_systemIni);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            // Stays unset when there was no file, which tells the destructor to remove ours. An
            // empty file is kept as an empty string and written back.
            m_oldSystemSources = text.str();
        }
        WriteSources(m_systemIni, systemSources);
        return;
    }
    // No private driver configuration yet: a folder of our own for both files,
    // with the drivers the process saw so far.
    const std::string drivers =
        sysIni ? std::string(sysIni) + "/odbcinst.ini" : "/etc/odbcinst.ini";
    // Throws when the driver file cannot be copied, before ODBCSYSINI is changed.
    std::filesystem::copy_file(drivers, m_dir.File("odbcinst.ini"));
    m_systemIni = m_dir.File("odbc.ini");
    WriteSources(m_systemIni, systemSources);
    if (sysIni != nullptr) {
        m_oldSysIni = sysIni;
    }
    ::setenv("ODBCSYSINI", m_dir.Path().c_str(), 1);
    m_bSetSysIni = true;
}

PrivateOdbcIni::~PrivateOdbcIni() {
    if (m_bSetSysIni) {
        if (m_oldSysIni) {
            ::setenv("ODBCSYSINI", m_oldSysIni->c_str(), 1);
        } else {
            ::unsetenv("ODBCSYSINI");
        }
    } else if (m_oldSystemSources) {
        std::ofstream(m_systemIni) << *m_oldSystemSources;
    } else {
        std::error_code ignored;
        // The error_code form reports a failure without throwing, as a destructor must not let an
        // exception out.
        std::filesystem::remove(m_systemIni, ignored);
    }
    if (m_hadIni) {
        ::setenv("ODBCINI", m_oldIni.c_str(), 1);
    } else {
        ::unsetenv("ODBCINI");
    }
}

}  // namespace kestrel::test
