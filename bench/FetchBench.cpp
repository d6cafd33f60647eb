// Reads every cell of a generated 1,000,000-row table through Kestrel's
// recordset and through a raw bound-column ODBC loop in the same run, on each
// data source, and prints the times, their ratio and the peak memory.
//
//   bench_fetch [--rows N] [--repeat R] [SQLite|PostgreSQL|MariaDB ...]

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "db/CMODBC.h"
#include "framework/odbc/CDatabase.h"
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

// Reads every cell of the open recordset as text; returns the bytes read.
long long ReadEveryCell(CRecordset& rs) {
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

long long RecordsetFetch(const std::string& connect, const std::string& sql) {
    CDatabase db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    CEveryColumn rs(&db);
    rs.Open(CRecordset::forwardOnly, sql.c_str());
    return ReadEveryCell(rs);
}

// The application's road: the table opened by name through CMODBC, every cell
// read through the open CGenRecordset. Read as one statement: by key the
// recordset holds only the first page (the Data page's listing reads the
// rest, bench_datapage measures that).
long long TableFetch(const std::string& connect, const std::string& table) {
    const CKeyPages::Policy previous = CKeyPages::SetPolicy(CKeyPages::Policy::Never);
    struct CRestore {
        CKeyPages::Policy policy;
        ~CRestore() { CKeyPages::SetPolicy(policy); }
    } const restore{previous};
    CMODBC db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    const COpenTable opened = db.OpenTable(table);
    CGenRecordset& rs = *opened.GetRecordset();
    return ReadEveryCell(rs);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const long rows = options.rows;
    const int repeat = options.repeat;
    const std::vector<std::string>& wanted = options.wanted;
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    const std::string sql = "SELECT * FROM bench_rows";
    std::printf(
        "bench_fetch: %ld rows x 6 columns, best of %d runs; ratio against the faster raw loop\n",
        rows, repeat);
    for (const Source& source : Sources(dir, wanted)) {
        GenerateTable(source, rows);
        const std::vector<Phase> phases = {
            {"raw ODBC, bound, row by row", [&] { return RawFetch(source.connect, sql, 1); }},
            {"raw ODBC, bound, blocks of 256", [&] { return RawFetch(source.connect, sql, 256); }},
            {"CRecordset::GetFieldValue", [&] { return RecordsetFetch(source.connect, sql); }},
            {"CMODBC::OpenTable + CGenRecordset",
             [&] { return TableFetch(source.connect, "bench_rows"); }},
        };
        const std::vector<PhaseResult> best = RunRounds(phases, repeat);
        const PhaseResult& raw = best[0].seconds <= best[1].seconds ? best[0] : best[1];
        for (std::size_t i = 0; i < phases.size(); ++i) {
            PrintRow(source.name, phases[i].name, best[i], raw);
        }
    }
    return 0;
}
