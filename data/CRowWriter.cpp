/*
 * Turns row conditions into one SQL statement each and runs them in order as a single piece of
 * driver work, either counting matches or deleting. Statement texts are built first, on the
 * calling side, and moved into the work along with the connection handle. Deletion compares each
 * affected count with the confirmed count at the same position, so both lists must share one
 * order. The transaction is begun and ended outside the driver work, which only reports whether it
 * got through.
 */
#include "data/CRowWriter.h"

#include <string>
#include <utility>

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// One statement of a row: its text and the row's values.
struct CRowStatement {
    std::string sql;
    std::vector<CSqlParam> params;
};

std::vector<CRowStatement> RowStatements(const char* lpszFormat, const std::string& table,
                                         const std::vector<CRowCondition>& rows) {
    std::vector<CRowStatement> statements;
    statements.reserve(rows.size());
    for (const CRowCondition& row : rows) {
        statements.push_back({FormatText(lpszFormat, {table, row.strWhere}), row.params});
    }
    return statements;
}

}  // namespace

CRowWriter::CRowWriter(CMODBC& db, CTableName table) : m_db(db), m_table(std::move(table)) {}

std::vector<long> CRowWriter::CountRows(const std::vector<CRowCondition>& rows) {
    std::vector<CRowStatement> statements =
        RowStatements("select count(*) from %s %s", m_db.TableForSql(m_table), rows);
    return m_db.RunDriverWork(
        rows.size() == 1 ? "Counting the row" : "Counting the rows",
        [hdbc = m_db.m_hdbc, statements = std::move(statements)] {
            std::vector<long> counts;
            counts.reserve(statements.size());
            for (const CRowStatement& statement : statements) {
                // A query without a value counts as 0, so the counts stay aligned with the rows.
                counts.push_back(LeadingInteger(
                    QueryDirect(hdbc, statement.sql, statement.params).value_or("0")));
            }
            return counts;
        });
}

CRowWriter::CDeleted CRowWriter::DeleteRows(const std::vector<CRowCondition>& rows,
                                            const std::vector<long>& confirmed) {
    // Built before the transaction begins, because TableForSql may itself query the catalog.
    std::vector<CRowStatement> statements =
        RowStatements("DELETE FROM %s %s", m_db.TableForSql(m_table), rows);
    const bool bTransaction = m_db.BeginTrans();
    CDeleted deleted;
    try {
        deleted = m_db.RunDriverWork(
            rows.size() == 1 ? "Deleting the row" : "Deleting the rows",
            [hdbc = m_db.m_hdbc, statements = std::move(statements), confirmed, bTransaction] {
                CDeleted result;
                result.bTransaction = bTransaction;
                for (std::size_t i = 0; i < statements.size(); ++i) {
                    const SQLLEN nAffected =
                        ExecuteDirect(hdbc, statements[i].sql, statements[i].params);
                    // -1: the driver does not tell, so there is nothing to check.
                    if (i < confirmed.size() && nAffected > confirmed[i]) {
                        // With confirmed counts 1, 1 and affected counts 1, 3, the second DELETE
                        // stops the loop: nRow is 1, nAffected 3. Without a transaction nDeleted
                        // becomes 4, since those rows are already gone.
                        result.nRow = i;
                        result.nAffected = nAffected;
                        if (!bTransaction) {
                            result.nDeleted += nAffected;
                        }
                        return result;
                    }
                    // An unknown count of -1 adds nothing, so the total can be lower than what was
                    // really deleted. Fewer rows than confirmed, even none, do not stop the loop.
                    result.nDeleted += std::max<SQLLEN>(nAffected, 0);
                }
                result.bDone = true;
                return result;
            });
    } catch (...) {
        if (bTransaction) {
            m_db.Rollback();
        }
        throw;
    }
    if (bTransaction) {
        if (deleted.bDone) {
            m_db.CommitTrans();
        } else {
            m_db.Rollback();
            // The rollback brought back what the earlier statements had deleted and counted.
            deleted.nDeleted = 0;
        }
    }
    return deleted;
}

}  // namespace kestrel
