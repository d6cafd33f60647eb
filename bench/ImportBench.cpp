// Imports a generated CSV file of 1,000,000 rows into a new table through
// Kestrel's importer (CRowImporter: the file read and decoded as it goes, one
// prepared INSERT typed as the columns, one transaction) and through a raw
// loop of the same prepared INSERT with bound parameters in one transaction,
// in the same run, on each data source; prints the times, their ratio
// (target: at most 1.5) and the peak memory.
//
//   bench_import [--rows N] [--repeat R] [SQLite|PostgreSQL|MariaDB ...]

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "data/CRowImporter.h"
#include "db/CMODBC.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

const char* const kTable = "bench_import";
const char* const kCreate =
    "CREATE TABLE bench_import (id INTEGER, name VARCHAR(30), city VARCHAR(20), qty INTEGER, "
    "price DOUBLE PRECISION, note VARCHAR(60))";
const char* const kInsert =
    "INSERT INTO bench_import (id, name, city, qty, price, note) VALUES (?, ?, ?, ?, ?, ?)";
constexpr SQLSMALLINT kTypes[] = {SQL_INTEGER, SQL_VARCHAR, SQL_VARCHAR,
                                  SQL_INTEGER, SQL_DOUBLE,  SQL_VARCHAR};
constexpr SQLULEN kSizes[] = {10, 30, 20, 10, 15, 60};

// The values of row n, as the file holds them (every tenth note quoted, with a comma).
void RowValues(long n, std::vector<std::string>& values) {
    values.resize(6);
    values[0] = std::to_string(n);
    values[1] = "name " + std::to_string(n);
    values[2] = "city " + std::to_string(n % 1000);
    values[3] = std::to_string(n % 97);
    values[4] = std::to_string(n / 4) + (n % 4 == 0   ? ""
                                         : n % 4 == 2 ? ".5"
                                         : n % 4 == 1 ? ".25"
                                                      : ".75");
    values[5] = n % 10 == 0 ? "a note, of some length for row " + std::to_string(n)
                            : "a note of some length for row " + std::to_string(n);
}

void WriteCsv(const std::string& path, long rows) {
    std::ofstream out(path, std::ios::binary);
    out << "id,name,city,qty,price,note\r\n";
    std::vector<std::string> values;
    for (long n = 1; n <= rows; ++n) {
        RowValues(n, values);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                out << ',';
            }
            if (values[i].find(',') != std::string::npos) {
                out << '"' << values[i] << '"';
            } else {
                out << values[i];
            }
        }
        out << "\r\n";
    }
}

// The plainest fast loop: one prepared INSERT, six bound character parameters
// typed as the columns, executed for each row's values, one transaction.
long long RawImport(const std::string& connect, long rows) {
    RawConnection c(connect);
    const SQLHDBC dbc = c.dbc;
    try {
        c.Exec(std::string("DROP TABLE ") + kTable);
    } catch (const std::exception&) {
        // Not there yet.
    }
    c.Exec(kCreate);
    Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)),
                            SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc, "autocommit");
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    Check(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kInsert)), SQL_NTS),
          SQL_HANDLE_STMT, stmt, "prepare");
    std::vector<std::vector<char>> buffers(6, std::vector<char>(256));
    std::vector<SQLLEN> indicators(6);
    for (SQLUSMALLINT i = 0; i < 6; ++i) {
        Check(SQLBindParameter(stmt, i + 1, SQL_PARAM_INPUT, SQL_C_CHAR, kTypes[i], kSizes[i], 0,
                               buffers[i].data(), 256, &indicators[i]),
              SQL_HANDLE_STMT, stmt, "bind");
    }
    std::vector<std::string> values;
    long long bytes = 0;
    for (long n = 1; n <= rows; ++n) {
        RowValues(n, values);
        for (std::size_t i = 0; i < 6; ++i) {
            std::memcpy(buffers[i].data(), values[i].data(), values[i].size());
            indicators[i] = static_cast<SQLLEN>(values[i].size());
            bytes += static_cast<long long>(values[i].size());
        }
        Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "execute");
    }
    Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "commit");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return bytes;
}

// Kestrel's road: the file imported into a new table as the import dialog
// plans it, the table made first.
long long KestrelImport(const std::string& connect, const std::string& path, long rows) {
    CMODBC db;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
        throw std::runtime_error("no connection");
    }
    try {
        db.ExecuteSQL(std::string("DROP TABLE ") + kTable);
    } catch (const std::exception&) {
    }
    CRowImporter::CPlan plan;
    plan.strPath = path;
    std::string head;
    {
        std::ifstream in(path, std::ios::binary);
        head.resize(CCsvReader::kDetectBytes);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    }
    plan.format = CCsvReader::Detect(head);
    plan.strTable = kTable;
    plan.strTableSql = kTable;
    plan.strCreateSql = kCreate;
    std::size_t nField = 0;
    for (const char* name : {"id", "name", "city", "qty", "price", "note"}) {
        plan.columns.push_back({name, name, nField++});
    }
    const CRowImporter::CResult result = CRowImporter(db, plan).Run();
    if (result.eOutcome != CRowImporter::CResult::EOutcome::Imported ||
        result.nRows != static_cast<std::uint64_t>(rows)) {
        throw std::runtime_error(result.Message(kTable));
    }
    return static_cast<long long>(std::filesystem::file_size(path));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string csv = dir + "/import.csv";
    WriteCsv(csv, options.rows);
    std::printf("%ld rows, %.1f MB of CSV; best of %d\n", options.rows,
                static_cast<double>(std::filesystem::file_size(csv)) / (1024.0 * 1024.0),
                options.repeat);
    for (const Source& source : Sources(dir, options.wanted)) {
        const std::vector<Phase> phases = {
            {"raw prepared INSERTs, one transaction",
             [&] { return RawImport(source.connect, options.rows); }},
            {"Kestrel's import of the CSV file",
             [&] { return KestrelImport(source.connect, csv, options.rows); }},
        };
        const std::vector<PhaseResult> results = RunRounds(phases, options.repeat);
        for (std::size_t i = 0; i < phases.size(); ++i) {
            PrintRow(source.name, phases[i].name, results[i], results[0]);
        }
    }
    return 0;
}
