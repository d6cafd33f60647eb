#include "tests/common/PrivatePostgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kestrel::test {

namespace {

// Single-quoted for the shell (the paths are the test's own folders).
std::string Quoted(const std::string& text) {
    // Inside single quotes the shell knows no escape, so a quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// A port on the loopback address that nobody listens on now.
int FreePort() {
    // Binding to port 0 makes the system choose one, and getsockname reads it back. The socket is
    // closed before returning, so another process may take the port before the server does. 0
    // means failure.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int nPort = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        nPort = ntohs(address.sin_port);
    }
    ::close(s);
    return nPort;
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold blanks and parentheses.
        const std::size_t close = line.rfind(')');
        // A process that ended during the scan leaves an empty line and is passed over here.
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == pid) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

// A killed process keeps its /proc entry until its parent has collected it, so it counts as alive
// until then.
bool Alive(pid_t pid) {
    return std::filesystem::exists("/proc/" + std::to_string(pid));
}

}  // namespace

CPrivatePostgres::CPrivatePostgres() {
    const char* bin = std::getenv("KESTREL_TEST_PG_BIN");
    m_bin = bin != nullptr && *bin != '\0' ? bin : "/usr/lib/postgresql/15/bin";
    const std::string home = m_folder.File("pg");
    m_dataDir = home + "/data";
    // The server's user must reach its own folder.
    ::chmod(m_folder.Path().c_str(), 0711);
    std::filesystem::create_directory(home);
    // initdb and the server refuse to run as root, so root hands the folder to nobody, the user
    // AsServer switches to.
    if (::geteuid() == 0) {
        if (const passwd* nobody = ::getpwnam("nobody")) {
            if (::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                return;
            }
        }
    }
    const std::string init =
        AsServer(Quoted(m_bin + "/initdb") + " -D " + Quoted(m_dataDir) +
                 " -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=trust"
                 " --no-sync > " +
                 Quoted(home + "/initdb.log") + " 2>&1");
    if (std::system(init.c_str()) != 0) {
        return;
    }
    {
        // Only possible after initdb, which wants an empty data folder. The lines are appended
        // because the last value of a setting wins.
        std::ofstream conf(m_dataDir + "/postgresql.conf", std::ios::app);
        conf << "\nlisten_addresses = '127.0.0.1'\n"
             << "unix_socket_directories = '" << home << "'\n"
             << "fsync = off\nfull_page_writes = off\n"
             << "autovacuum = off\nshared_buffers = 16MB\nmax_connections = 20\n";
    }
    {
        // Loopback only, as the superuser of a throw-away server.
        std::ofstream hba(m_dataDir + "/pg_hba.conf", std::ios::trunc);
        hba << "local all postgres trust\nhost all postgres 127.0.0.1/32 trust\n";
    }
    Start();
}

CPrivatePostgres::~CPrivatePostgres() {
    Kill();
}

// The prefix covers one simple command only. Redirections after it are opened by the calling
// shell, still as the test's user.
std::string CPrivatePostgres::AsServer(const std::string& command) const {
    if (::geteuid() != 0) {
        return command;
    }
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=" +
           Quoted(m_folder.File("pg")) + " " + command;
}

bool CPrivatePostgres::Start() {
    // The first start finds a free port; later ones keep it (data sources name it).
    const bool bFirst = m_nPort == 0;
    for (int attempt = 0; attempt < 5 && !m_bUp; ++attempt) {
        if (bFirst) {
            m_nPort = FreePort();
        }
        const std::string start =
            AsServer(Quoted(m_bin + "/pg_ctl") + " start -w -t 60 -D " + Quoted(m_dataDir) +
                     " -l " + Quoted(m_folder.File("pg/server.log")) + " -o " +
                     Quoted("-p " + std::to_string(m_nPort)) + " > /dev/null 2>&1 < /dev/null");
        m_bUp = std::system(start.c_str()) == 0;
        if (!m_bUp) {
            // A backend of the killed server may still be letting go of the
            // shared memory: the next try a moment later.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    if (!m_bUp) {
        // Why, for the test's output: the end of the server's log.
        std::ifstream log(m_folder.File("pg/server.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        for (std::size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i) {
            std::fprintf(stderr, "server.log: %s\n", lines[i].c_str());
        }
    }
    return m_bUp;
}

void CPrivatePostgres::Kill() {
    std::ifstream pidFile(m_dataDir + "/postmaster.pid");
    long pid = 0;
    if (!(pidFile >> pid) || pid <= 1) {
        m_bUp = false;
        return;
    }
    // Stopped first, so that no child forked meanwhile escapes the list (it
    // would hold the shared memory and keep the next start from working).
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    std::vector<pid_t> victims = ChildrenOf(static_cast<pid_t>(pid));
    victims.push_back(static_cast<pid_t>(pid));
    for (const pid_t victim : victims) {
        ::kill(victim, SIGKILL);
    }
    // Gone, shared memory and all, before the server may start again.
    for (int i = 0; i < 200; ++i) {
        bool bAny = false;
        for (const pid_t victim : victims) {
            bAny = bAny || Alive(victim);
        }
        if (!bAny) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    m_bUp = false;
}

// Runs as the test's own user, since the login over TCP does not depend on it. -X keeps a personal
// psqlrc out, and ON_ERROR_STOP turns an SQL error into a failing exit status.
bool CPrivatePostgres::Psql(const std::string& sql) const {
    const std::string command = Quoted(m_bin + "/psql") + " -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                                std::to_string(m_nPort) + " -U postgres -d postgres -c " +
                                Quoted(sql) + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> CPrivatePostgres::SourceKeys() const {
    return {{"Servername", "127.0.0.1"},
            {"Port", std::to_string(m_nPort)},
            {"Database", "postgres"},
            {"Username", "postgres"}};
}

}  // namespace kestrel::test
