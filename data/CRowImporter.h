#pragma once
// Inserts the rows of a CSV file into one table, beside the row writer: one
// prepared INSERT with a bound parameter for each column, typed as the
// column's own SQL type, executed for each row of the file, all in one
// transaction. A row the data source refuses, a file that cannot be read to
// its end, or the user's Cancel rolls everything back (a new table the import
// made is dropped again), and the result names the row, its line and the
// column. The file is read as it is inserted, so it may be of any size. The
// work runs on the connection's worker and says how far it has come
// (ReportWorkProgress). Qt-free.

#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/CCsvReader.h"

namespace kestrel {

class CMODBC;

class CRowImporter {
public:
    // A column of the table and the field of each record it takes its value from.
    struct CColumn {
        std::string strName;     // as the table knows it (for messages)
        std::string strSqlName;  // as it goes into the statement
        std::size_t nField = 0;
    };
    struct CPlan {
        std::string strPath;
        CCsvReader::CFormat format;
        bool bEmptyIsNull = true;  // an empty field (not "") is NULL, else an empty text
        std::string strTable;      // the table as it is named to the user
        std::string strTableSql;   // ... and as it goes into the statements
        // Makes the table first (a new one); empty for a table that is there.
        std::string strCreateSql;
        std::vector<CColumn> columns;
    };
    struct CResult {
        enum class EOutcome {
            Imported,   // every row is in, committed
            Cancelled,  // the user's Cancel
            Refused,    // the data source refused a row
            BadFile,    // the file could not be read to its end
        };
        EOutcome eOutcome = EOutcome::Imported;
        std::uint64_t nRows = 0;   // the rows inserted
        bool bRolledBack = false;  // none of them stays (there was a transaction)
        bool bDropped = false;     // the new table was dropped again
        std::string strDropError;  // ... or why it could not be
        // What stopped it: the data row (1 for the first after a header), the
        // line it begins on, the column and value (empty when not known), why.
        std::uint64_t nRow = 0;
        std::uint64_t nLine = 0;
        std::string strColumn;
        std::string strValue;
        std::string strReason;

        // What the user reads about it ("12 rows imported into people.").
        std::string Message(const std::string& strTable) const;
    };

    CRowImporter(CMODBC& db, CPlan plan);

    // Runs the import on the connection's worker while the window waits (with
    // progress and Cancel). A failure that is no row's (the connection lost
    // before the first row) is thrown.
    CResult Run();

    // The statements it sends: the INSERT, and the SELECT that describes the
    // columns' types (it reads no row).
    static std::string InsertSql(const CPlan& plan);
    static std::string DescribeSql(const CPlan& plan);

    // The import itself on a connection (what Run hands the worker); bTransaction:
    // the data source has transactions.
    static CResult Import(SQLHDBC hdbc, const CPlan& plan, bool bTransaction);

private:
    CMODBC& m_db;
    CPlan m_plan;
};

}  // namespace kestrel
