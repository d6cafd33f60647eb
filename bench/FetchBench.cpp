// Reads every cell of a generated 1,000,000-row table through Kestrel's
// recordset and through a raw bound-column ODBC loop in the same run, on each
// data source, and prints the times, their ratio and the peak memory.
//
//   bench_fetch [--rows N] [--repeat R] [SQLite|PostgreSQL|MariaDB ...]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "bench/BenchCommon.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/CLongBinary.h"
#include "framework/odbc/CRecordset.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// Every column bound at run time, as the application's recordset does.
class CEveryColumn : public CRecordset {
public:
    using CRecordset::CRecordset;
    void PreBindFields() override {
        for (short i = 0; i < GetODBCFieldCount(); ++i) {
            m_text.emplace_back();
            ++m_nFields;
        }
    }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        for (short i = 0; i < GetODBCFieldCount(); ++i) {
            RFX_Text(pFX, GetFieldInfo(i).m_strName.c_str(), m_text[static_cast<std::size_t>(i)],
                     255);
        }
    }
    std::deque<std::string> m_text;
};

long long RecordsetFetch(const std::string& connect, const std::string& sql) {
    CDatabase db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    CEveryColumn rs(&db);
    rs.Open(CRecordset::forwardOnly, sql.c_str());
    const short columns = rs.GetODBCFieldCount();
    std::string value;
    long long bytes = 0;
    unsigned checksum = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        for (short i = 0; i < columns; ++i) {
            rs.GetFieldValue(i, value);
            if (!value.empty()) {
                bytes += static_cast<long long>(value.size());
                checksum ^= static_cast<unsigned char>(value[0]);
            }
        }
    }
    return bytes + (checksum & 0);
}

}  // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    int repeat = 3;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = std::atol(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else {
            wanted.push_back(arg);
        }
    }
    if (wanted.empty()) {
        wanted = {"SQLite", "PostgreSQL"};
    }
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string sql = "SELECT * FROM bench_rows";
    std::printf("bench_fetch: %ld rows x 6 columns, best of %d runs; ratio against the faster raw loop\n",
                rows, repeat);
    for (const Source& source : Sources(dir, wanted)) {
        GenerateTable(source, rows);
        const PhaseResult single = RunPhase([&] { return RawFetch(source.connect, sql, 1); }, repeat);
        const PhaseResult block = RunPhase([&] { return RawFetch(source.connect, sql, 256); }, repeat);
        const PhaseResult& raw = single.seconds <= block.seconds ? single : block;
        PrintRow(source.name, "raw ODBC, bound, row by row", single, raw);
        PrintRow(source.name, "raw ODBC, bound, blocks of 256", block, raw);
        const PhaseResult recordset = RunPhase([&] { return RecordsetFetch(source.connect, sql); }, repeat);
        PrintRow(source.name, "CRecordset::GetFieldValue", recordset, raw);
    }
    return 0;
}
