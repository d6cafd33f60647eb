#pragma once
// A PostgreSQL server of a test's own, in a temporary folder, listening on
// the loopback address only: the test may kill it (SIGKILL of the postmaster
// and its children, as a crash or an administrator would) and start it again,
// while the shared test servers stay untouched. Its superuser logs in over
// TCP without a password (a throw-away server nobody else reaches).

#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestSupport.h"

namespace kestrel::test {

class CPrivatePostgres {
public:
    // Creates the cluster and starts the server; Started() tells whether it did.
    CPrivatePostgres();
    ~CPrivatePostgres();
    CPrivatePostgres(const CPrivatePostgres&) = delete;
    CPrivatePostgres& operator=(const CPrivatePostgres&) = delete;

    bool Started() const { return m_bUp; }
    // Starts the server again (after Kill); true when it accepts connections.
    bool Start();
    // Kills the postmaster and every process it started, at once, and waits
    // until they are gone.
    void Kill();
    // Runs SQL through psql as the superuser; true when it succeeded.
    bool Psql(const std::string& sql) const;

    int Port() const { return m_nPort; }
    // The keys of a data source for the server's database "postgres".
    std::vector<std::pair<std::string, std::string>> SourceKeys() const;

private:
    // A command line run as the server's user (nobody when run as root).
    std::string AsServer(const std::string& command) const;

    CTempFolder m_folder{"kestrel-pg"};
    std::string m_dataDir;
    std::string m_bin;
    int m_nPort = 0;
    bool m_bUp = false;
};

}  // namespace kestrel::test
