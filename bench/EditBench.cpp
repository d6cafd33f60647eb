// Saving edited rows: Kestrel's row writer (one UPDATE per row, named by its
// key and the listed value it changes, prepared once, in one transaction)
// against a raw ODBC loop of the same prepared UPDATEs in one transaction,
// both timed from the first UPDATE to the commit, in the same run.
//
//   bench_edit [--rows N] [--repeat R] [sources...]    (default 10,000 rows)

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "data/CRowWriter.h"
#include "db/CMODBC.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr const char* kTable = "bench_edit";
// What Kestrel's row writer sends for a change of v named by id.
constexpr const char* kUpdate = "UPDATE bench_edit SET v = ? where id = ? and v = ?";

// The table with `rows` rows whose v reads "before <id>" (made again when its
// count or values differ, outside any timing).
void PrepareTable(const Source& source, long rows) {
    CMODBC db;
    db.OpenEx(source.connect.c_str(), CDatabase::noOdbcDialog);
    try {
        if (db.QueryValue("SELECT count(*) FROM bench_edit") == std::to_string(rows)) {
            return;
        }
    } catch (const CDBException&) {
        // Not there yet: made below.
    }
    db.ExecuteSQL("DROP TABLE IF EXISTS bench_edit");
    db.ExecuteSQL("CREATE TABLE bench_edit (id INTEGER PRIMARY KEY, v VARCHAR(40))");
    db.BeginTrans();
    for (long i = 1; i <= rows; ++i) {
        db.ExecuteSQL("INSERT INTO bench_edit VALUES (?, ?)",
                      {CSqlParam{std::to_string(i), SQL_INTEGER, 10, 0},
                       CSqlParam{"before " + std::to_string(i), SQL_VARCHAR, 40, 0}});
    }
    db.CommitTrans();
}

// Puts every value back (outside the timing), so that each phase changes them.
void ResetValues(SQLHDBC hdbc) {
    const std::string sql = "UPDATE bench_edit SET v = 'before ' || CAST(id AS VARCHAR(20))";
    const std::string mysql = "UPDATE bench_edit SET v = CONCAT('before ', CAST(id AS CHAR(20)))";
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &hstmt);
    if (!SQL_SUCCEEDED(SQLExecDirect(
            hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS))) {
        SQLExecDirect(hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(mysql.c_str())), SQL_NTS);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
}

long long RawUpdates(const std::string& connect, long rows) {
    const RawConnection c(connect);
    const SQLHDBC hdbc = c.dbc;
    ResetValues(hdbc);
    const Clock::time_point start = Clock::now();
    SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                      SQL_IS_UINTEGER);
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &hstmt);
    SQLPrepare(hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kUpdate)), SQL_NTS);
    long long nChanged = 0;
    for (long i = 1; i <= rows; ++i) {
        std::string value = "after " + std::to_string(i);
        std::string id = std::to_string(i);
        std::string old = "before " + std::to_string(i);
        SQLLEN nValue = static_cast<SQLLEN>(value.size());
        SQLLEN nId = static_cast<SQLLEN>(id.size());
        SQLLEN nOld = static_cast<SQLLEN>(old.size());
        SQLBindParameter(hstmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, value.size(), 0,
                         value.data(), nValue, &nValue);
        SQLBindParameter(hstmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, id.data(), nId,
                         &nId);
        SQLBindParameter(hstmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, old.size(), 0,
                         old.data(), nOld, &nOld);
        SQLExecute(hstmt);
        SQLLEN nRows = 0;
        SQLRowCount(hstmt, &nRows);
        nChanged += nRows;
        SQLFreeStmt(hstmt, SQL_CLOSE);
    }
    SQLEndTran(SQL_HANDLE_DBC, hdbc, SQL_COMMIT);
    ReportExtra(Since(start));
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
    SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
    return nChanged;
}

long long WriterUpdates(const std::string& connect, long rows) {
    CMODBC db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    db.RunOnConnection("Resetting", [](SQLHDBC hdbc) { ResetValues(hdbc); });
    // The changes as the Data page hands them on: a row's key, the listed
    // value of the column it changes, the new value.
    std::vector<CRowWriter::CRowChange> changes;
    changes.reserve(static_cast<std::size_t>(rows));
    for (long i = 1; i <= rows; ++i) {
        CRowWriter::CRowChange change;
        change.identity.strWhere = " where id = ?";
        change.identity.params = {CSqlParam{std::to_string(i), SQL_INTEGER, 10, 0}};
        const std::string old = "before " + std::to_string(i);
        change.listed.strWhere = " and v = ?";
        change.listed.params = {CSqlParam{old, SQL_VARCHAR, old.size(), 0}};
        change.columns = {"v"};
        const std::string value = "after " + std::to_string(i);
        change.values = {CSqlParam{value, SQL_VARCHAR, value.size(), 0}};
        changes.push_back(std::move(change));
    }
    CRowWriter writer(db, CTableName::Typed(kTable));
    const Clock::time_point start = Clock::now();
    const CRowWriter::CUpdated updated = writer.UpdateRows(changes, nullptr);
    ReportExtra(Since(start));
    return updated.bDone ? rows : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    if (options.rows == 1000000) {
        options.rows = 10000;  // the default of the other benchmarks is much larger
    }
    const std::string dir = std::filesystem::temp_directory_path() / "kestrel-bench";
    std::filesystem::create_directories(dir);
    std::printf(
        "bench_edit: %ld rows changed and saved in one transaction, best of %d runs; "
        "ratio against the raw loop of the same prepared UPDATEs\n",
        options.rows, options.repeat);
    for (const Source& source : Sources(dir, options.wanted)) {
        PrepareTable(source, options.rows);
        const long rows = options.rows;
        const std::vector<Phase> phases = {
            {"raw ODBC, prepared UPDATEs", [&] { return RawUpdates(source.connect, rows); }},
            {"CRowWriter::UpdateRows", [&] { return WriterUpdates(source.connect, rows); }},
        };
        const std::vector<PhaseResult> best = RunRounds(phases, options.repeat);
        const double raw = best[0].extra;
        for (std::size_t i = 0; i < phases.size(); ++i) {
            std::printf("%-10s  %-28s  %8.3f s  %5.2f x raw  (%lld rows changed)\n",
                        source.name.c_str(), phases[i].name, best[i].extra,
                        raw > 0 ? best[i].extra / raw : 0.0, best[i].bytes);
        }
    }
    return 0;
}
