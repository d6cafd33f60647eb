#pragma once
// Shared pieces of the benchmarks: the generated table, the raw ODBC loop that
// every figure is measured against, and running one phase in a child process
// so that its time and peak memory stand alone.

#include <sql.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrel::bench {

// The command line of a benchmark: [--rows N] [--repeat R] [--profile] [sources...];
// without sources, SQLite and PostgreSQL.
struct Options {
    long rows = 1000000;
    int repeat = 3;
    bool profile = false;
    std::vector<std::string> wanted;
};
Options ParseOptions(int argc, char** argv);

struct Source {
    std::string name;     // SQLite, PostgreSQL, MariaDB
    std::string connect;  // ODBC connect string
};

// The data sources of this run: SQLite on a file in `dir`, PostgreSQL and
// MariaDB from KESTREL_TEST_PG / KESTREL_TEST_MARIADB when set.
std::vector<Source> Sources(const std::string& dir, const std::vector<std::string>& wanted);

// Makes the table `bench_rows` with `rows` rows of six columns (integer, two
// varchars, integer, double, varchar(60)) unless it holds that many already.
void GenerateTable(const Source& source, long rows);

// Reads every cell of `sql` through bound character buffers, the plainest fast
// ODBC loop. rowArraySize > 1 fetches blocks of rows. Returns the bytes read.
long long RawFetch(const std::string& connect, const std::string& sql, int rowArraySize);

struct PhaseResult {
    double seconds = 0;
    long peakKb = 0;     // the child's peak resident memory
    long long bytes = 0; // what the phase read
};

// Runs `phase` in a child process `repeat` times; the fastest run counts.
PhaseResult RunPhase(const std::function<long long()>& phase, int repeat);

void PrintRow(const std::string& source, const std::string& phase, const PhaseResult& result,
              const PhaseResult& baseline);

}  // namespace kestrel::bench
