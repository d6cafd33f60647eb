#pragma once
// Shared pieces of the benchmarks: the generated table, the raw ODBC loop that
// every figure is measured against, and running each phase in a child process
// so that its time and peak memory stand alone.

#include <sql.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::bench {

using Clock = std::chrono::steady_clock;
// The seconds since a moment.
inline double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The command line of a benchmark: [--rows N] [--repeat R] [--profile] [sources...];
// without sources, every data source that is there (see Sources).
struct Options {
    long rows = 1000000;
    int repeat = 3;
    bool profile = false;
    std::vector<std::string> wanted;
};
// Numeric options of a benchmark's own ("--move", &nMove) are taken too.
Options ParseOptions(int argc, char** argv,
                     std::initializer_list<std::pair<const char*, long*>> numbers = {});

struct Source {
    std::string name;     // SQLite, PostgreSQL, MariaDB
    std::string connect;  // ODBC connect string
};

// The data sources of this run: SQLite on a file in `dir`, PostgreSQL and
// MariaDB from KESTREL_TEST_PG / KESTREL_TEST_MARIADB when set. Without names,
// every one that is there; a name asked for whose server is not there (or that
// names no data source) is said on standard output, and the others run.
std::vector<Source> Sources(const std::string& dir, const std::vector<std::string>& wanted);

// Makes a table with `rows` rows of six columns (integer primary key, two
// varchars, integer, double, varchar(60)) unless it holds that many already.
void GenerateTable(const Source& source, long rows, const std::string& table = "bench_rows");

// Throws, naming what failed with the handle's first diagnostic, unless rc is a success.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what);

// A plain ODBC connection, for the raw loops and for preparing tables:
// connected when made (it throws when it cannot), disconnected when it goes.
struct RawConnection {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    explicit RawConnection(const std::string& connect);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    // Runs a statement; throws with the driver's message when it fails.
    void Exec(const std::string& sql);
    // The rows of a table; -1 when they cannot be counted.
    long Count(const std::string& table);
    // True when the catalog names a primary key of the table.
    bool HasPrimaryKey(const std::string& table);
};

// Reads every cell of `sql` through bound character buffers, the plainest fast
// ODBC loop. rowArraySize > 1 fetches blocks of rows. Returns the bytes read.
long long RawFetch(const std::string& connect, const std::string& sql, int rowArraySize);

struct Phase {
    const char* name;
    std::function<long long()> run;  // returns the bytes it read
};

struct PhaseResult {
    double seconds = 0;
    double cpuSeconds = 0;  // the child's processor time (user and system), all threads
    long peakKb = 0;        // the child's peak resident memory
    long long bytes = 0;    // what the phase read
    // Figures of the phase's own (ReportExtra), each the lowest of its runs
    // (-1: not reported); extra is the first.
    static constexpr int kExtras = 4;
    double extras[kExtras] = {-1, -1, -1, -1};
    double extra = -1;
};

// Inside a phase: a figure of its own to hand back in slot nSlot (time to the
// first rows, resident memory at the end, ...).
void ReportExtra(double value, int nSlot = 0);

// The resident memory of this process now, in KB.
long ResidentKb();

// Runs the phases in turns, `rounds` times, each run in a child process of its
// own: a burst of other work on the machine does not fall on one phase alone.
// Per phase, the fastest time (with its bytes) and the highest peak count.
std::vector<PhaseResult> RunRounds(const std::vector<Phase>& phases, int rounds);

void PrintRow(const std::string& source, const std::string& phase, const PhaseResult& result,
              const PhaseResult& baseline);

}  // namespace kestrel::bench
