/*
 * Times benchmark phases in forked child processes, and prepares the ODBC sources and tables they
 * read. A phase runs in the child, where ReportExtra fills a process-wide array; byte count and
 * array travel back through a pipe, and the parent adds wall time, processor time and peak memory
 * from the wait. RunRounds repeats this and keeps the best figures, which PrintRow sets against a
 * baseline. Tables must exist before phases read them, so GenerateTable comes first. ODBC failures
 * surface as exceptions, which in a phase become a failed child and then an exception in the
 * parent.
 */
#include "bench/BenchCommon.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

namespace kestrel::bench {

namespace {

// Reads only the handle's first diagnostic record, so it must run before the handle is freed or
// used for another call.
std::string Diag(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6];
    SQLCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) {
        return reinterpret_cast<char*>(text);
    }
    return "(no diagnostic)";
}

// After the fork the child writes to its own copy, so the parent's values stay at -1 and the next
// child starts clean, as long as the parent itself reports nothing.
double g_extras[PhaseResult::kExtras] = {-1, -1, -1, -1};

// Runs `phase` once in a child process.
PhaseResult RunPhase(const std::function<long long()>& phase) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) {
        throw std::runtime_error("pipe");
    }
    // Taken before the fork and compared after the wait, so the seconds include starting and
    // ending the child.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFd[0]);
        // Stays -1 when the phase throws; a negative count makes the child exit with 1, which the
        // parent turns into an exception.
        long long bytes = -1;
        // The exception has to end here: past this function the child would carry on with the
        // parent's work as a second copy of the program.
        try {
            bytes = phase();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "phase failed: %s\n", e.what());
        }
        (void)!::write(pipeFd[1], &bytes, sizeof bytes);
        (void)!::write(pipeFd[1], g_extras, sizeof g_extras);
        ::_exit(bytes < 0 ? 1 : 0);
    }
    ::close(pipeFd[1]);
    // Read in the order the child wrote. The parent's write end is closed by now, so a child that
    // dies early gives end of file instead of a wait without end, and the fields keep their
    // defaults.
    PhaseResult result;
    (void)!::read(pipeFd[0], &result.bytes, sizeof result.bytes);
    (void)!::read(pipeFd[0], result.extras, sizeof result.extras);
    result.extra = result.extras[0];
    ::close(pipeFd[0]);
    int status = 0;
    // wait4 fills in the usage of this one child, whereas RUSAGE_CHILDREN would mix in the
    // children of earlier phases.
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal has not exited in this sense, so it counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("a benchmark phase failed");
    }
    result.peakKb = usage.ru_maxrss;
    // The microseconds are added before dividing and may pass one second: 1 s + 600000 us user and
    // 0 s + 700000 us system give 1 + 1.3 = 2.3 s.
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

}  // namespace

// SQL_SUCCESS_WITH_INFO passes as a success; SQL_NO_DATA does not and throws.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    if (!SQL_SUCCEEDED(rc)) {
        throw std::runtime_error(what + ": " + Diag(type, handle));
    }
}

RawConnection::RawConnection(const std::string& connect) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version declared on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    Check(SQLDriverConnect(dbc, nullptr,
                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())), SQL_NTS,
                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "connect");
}

// The reverse of the constructor: a connection must be disconnected before its handle is freed,
// and freed before its environment.
RawConnection::~RawConnection() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void RawConnection::Exec(const std::string& sql) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const SQLRETURN rc =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    // The text is copied out while the statement still exists. SQL_NO_DATA is no error here: ODBC
    // 3 returns it for an update or delete that touches no rows.
    const std::string error =
        SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA ? "" : Diag(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!error.empty()) {
        throw std::runtime_error(sql + ": " + error);
    }
}

long RawConnection::Count(const std::string& table) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    // Stays -1 when the query fails, for instance on a missing table, so GenerateTable sees a
    // mismatch and builds the table.
    long count = -1;
    const std::string sql = "SELECT COUNT(*) FROM " + table;
    if (SQL_SUCCEEDED(SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(stmt))) {
        SQLINTEGER value = 0;
        SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, nullptr);
        count = value;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return count;
}

bool RawConnection::HasPrimaryKey(const std::string& table) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    // The catalog returns a row for each key column, so one fetched row is proof enough.
    const bool bKey = SQL_SUCCEEDED(SQLPrimaryKeys(
                          stmt, nullptr, 0, nullptr, 0,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(table.c_str())), SQL_NTS)) &&
                      SQL_SUCCEEDED(SQLFetch(stmt));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return bKey;
}

// Slots outside 0 to 3 are ignored. A later call overwrites the slot, so a phase can replace a
// figure that a function it called has set.
void ReportExtra(double value, int nSlot) {
    if (nSlot >= 0 && nSlot < PhaseResult::kExtras) {
        g_extras[nSlot] = value;
    }
}

long ResidentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    // The second number in statm counts pages, not KB: with pages of 4096 bytes, 25000 pages
    // become 25000 * 4 = 100000 KB.
    return resident * (::sysconf(_SC_PAGE_SIZE) / 1024);
}

Options ParseOptions(int argc, char** argv,
                     std::initializer_list<std::pair<const char*, long*>> numbers) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto number =
            std::find_if(numbers.begin(), numbers.end(),
                         [&arg](const auto& option) { return arg == option.first; });
        // The caller's own options are tried first. An option that comes last without its value
        // matches no numeric branch and ends up in wanted.
        if (number != numbers.end() && i + 1 < argc) {
            *number->second = std::atol(argv[++i]);
        } else if (arg == "--rows" && i + 1 < argc) {
            options.rows = std::atol(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            options.repeat = std::atoi(argv[++i]);
        } else if (arg == "--profile") {
            options.profile = true;
        } else {
            // Unknown words are kept, not refused: the caller may pick out flags of its own, and
            // Sources names those it does not know.
            options.wanted.push_back(arg);
        }
    }
    return options;
}

std::vector<Source> Sources(const std::string& dir, const std::vector<std::string>& wanted) {
    struct CKnown {
        const char* name;
        const char* variable;  // the connect string's environment variable; null: none needed
    };
    static constexpr CKnown kKnown[] = {
        {"SQLite", nullptr},
        {"PostgreSQL", "KESTREL_TEST_PG"},
        {"MariaDB", "KESTREL_TEST_MARIADB"},
    };
    for (const std::string& name : wanted) {
        if (std::none_of(std::begin(kKnown), std::end(kKnown),
                         [&name](const CKnown& known) { return name == known.name; })) {
            std::printf("%-11s not run: no such data source (SQLite, PostgreSQL or MariaDB)\n",
                        name.c_str());
        }
    }
    std::vector<Source> sources;
    for (const CKnown& known : kKnown) {
        // Names are compared exactly, case included; "sqlite" does not select SQLite.
        const bool bAsked = std::find(wanted.begin(), wanted.end(), known.name) != wanted.end();
        if (!wanted.empty() && !bAsked) {
            continue;
        }
        if (known.variable == nullptr) {
            sources.push_back({known.name, "Driver={SQLite3};Database=" + dir + "/bench.db;"});
            continue;
        }
        const char* connect = std::getenv(known.variable);
        // A variable set to an empty string counts as not set.
        if (connect != nullptr && *connect != '\0') {
            sources.push_back({known.name, connect});
        } else {
            // Asked for or not, a source whose server is not there is said.
            std::printf("%-11s not run: %s is not set (eval \"$(scripts/test-servers start)\")\n",
                        known.name, known.variable);
        }
    }
    std::fflush(stdout);
    return sources;
}

void GenerateTable(const Source& source, long rows, const std::string& table) {
    RawConnection c(source.connect);
    // A table of an older run without its key is made again.
    if (c.Count(table) == rows && c.HasPrimaryKey(table)) {
        return;
    }
    // The drop fails when there is no such table yet, which is fine; a table that is still there
    // makes the CREATE below fail.
    try {
        c.Exec("DROP TABLE " + table);
    } catch (const std::exception&) {
    }
    c.Exec("CREATE TABLE " + table +
           " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30), city VARCHAR(20), qty INTEGER, "
           "price DOUBLE PRECISION, note VARCHAR(60))");
    const std::string n = std::to_string(rows);
    // Each dialect makes the same rows, numbered from 1. Row 1001 gets 'name 1001', 'city 1', qty
    // 1001 % 97 = 31 and price 250.25.
    if (source.name == "PostgreSQL") {
        c.Exec("INSERT INTO " + table +
               " SELECT g, 'name ' || g, 'city ' || (g % 1000), g % 97, "
               "g * 0.25, 'a note of some length for row ' || g FROM generate_series(1, " +
               n + ") g");
    } else if (source.name == "SQLite") {
        c.Exec("WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < " + n +
               ") INSERT INTO " + table +
               " SELECT x, 'name ' || x, 'city ' || (x % 1000), x % 97, "
               "x * 0.25, 'a note of some length for row ' || x FROM g");
    } else {
        // MariaDB caps the steps of a recursive query, and this one takes about a step per row.
        // The setting belongs to the session, so it must go through the same connection as the
        // insert.
        c.Exec("SET SESSION max_recursive_iterations = " + std::to_string(rows + 1));
        c.Exec("INSERT INTO " + table +
               " WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g "
               "WHERE x < " +
               n +
               ") SELECT x, CONCAT('name ', x), CONCAT('city ', x % 1000), x % 97, "
               "x * 0.25, CONCAT('a note of some length for row ', x) FROM g");
    }
}

long long RawFetch(const std::string& connect, const std::string& sql, int rowArraySize) {
    RawConnection c(connect);
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &stmt);
    if (rowArraySize > 1) {
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rowArraySize)), 0);
    }
    // The driver writes here on each SQLFetch, so the variable must live as long as the statement
    // fetches.
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    if (!SQL_SUCCEEDED(SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS))) {
        throw std::runtime_error(sql + ": " + Diag(SQL_HANDLE_STMT, stmt));
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    // Bytes per cell, terminator included; the longest generated column is VARCHAR(60).
    const std::size_t width = 256;
    const std::size_t rows = static_cast<std::size_t>(std::max(rowArraySize, 1));
    // Column-wise binding: one buffer per column with its rows side by side, so row 3 starts at
    // byte 3 * 256 = 768. The buffers must not be resized once bound.
    std::vector<std::vector<char>> buffers(static_cast<std::size_t>(columns),
                                           std::vector<char>(width * rows));
    std::vector<std::vector<SQLLEN>> indicators(static_cast<std::size_t>(columns),
                                                std::vector<SQLLEN>(rows));
    // ODBC numbers result columns from 1, the vectors from 0.
    for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(columns); ++i) {
        SQLBindCol(stmt, i + 1, SQL_C_CHAR, buffers[i].data(), static_cast<SQLLEN>(width),
                   indicators[i].data());
    }
    long long bytes = 0;
    unsigned checksum = 0;
    while (true) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw std::runtime_error("fetch: " + Diag(SQL_HANDLE_STMT, stmt));
        }
        // The last block may be short: 1000000 rows in blocks of 300 leave 100, and the slots
        // after them still hold old data.
        for (SQLULEN r = 0; r < fetched; ++r) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(columns); ++i) {
                const SQLLEN n = indicators[i][r];
                // A NULL cell has a negative indicator and an empty one 0; neither adds bytes.
                if (n > 0) {
                    bytes += n;
                    checksum ^=
                        static_cast<unsigned char>(buffers[i][r * width]);  // touch the text
                }
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // Anything ANDed with 0 is 0, so the checksum leaves the byte count unchanged.
    return bytes + (checksum & 0);
}

std::vector<PhaseResult> RunRounds(const std::vector<Phase>& phases, int rounds) {
    std::vector<PhaseResult> best(phases.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < phases.size(); ++i) {
            const PhaseResult run = RunPhase(phases[i].run);
            // Round 0 is always taken, since the starting 0 seconds could never be beaten. Runs of
            // 2.4, 2.1 and 2.6 s leave 2.1 s with that run's processor time and bytes.
            if (round == 0 || run.seconds < best[i].seconds) {
                best[i].seconds = run.seconds;
                best[i].cpuSeconds = run.cpuSeconds;
                best[i].bytes = run.bytes;
            }
            for (int n = 0; n < PhaseResult::kExtras; ++n) {
                double& extra = best[i].extras[n];
                // Each slot keeps its own lowest value, possibly from another run than the
                // fastest; -1 means not reported and never replaces a figure.
                if (run.extras[n] >= 0 && (extra < 0 || run.extras[n] < extra)) {
                    extra = run.extras[n];
                }
            }
            best[i].extra = best[i].extras[0];
            best[i].peakKb = std::max(best[i].peakKb, run.peakKb);
        }
    }
    return best;
}

// The ratio is the phase's time over the baseline's: 3.0 s against 2.0 s prints 1.50, and the
// baseline's own row prints 1.00.
void PrintRow(const std::string& source, const std::string& phase, const PhaseResult& result,
              const PhaseResult& baseline) {
    std::printf("%-11s %-34s %8.3f s  ratio %5.2f  cpu %6.2f s  peak %8.1f MB  read %8.1f MB\n",
                source.c_str(), phase.c_str(), result.seconds, result.seconds / baseline.seconds,
                result.cpuSeconds, static_cast<double>(result.peakKb) / 1024.0,
                static_cast<double>(result.bytes) / (1024.0 * 1024.0));
    std::fflush(stdout);
}

}  // namespace kestrel::bench
