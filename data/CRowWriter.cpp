/*
 * Builds one parameterised SQL statement for each row condition and runs the lot on the connection
 * to count, delete or update rows of a table. The statements are complete before the connection is
 * used and move into the work that runs there. Deletions and updates pass through a shared
 * transaction helper, which looks only at bDone in the result: work that meets an unexpected row
 * count returns early with bDone false, and that undoes the rest. Rows and confirmed counts are
 * matched by position, so both lists must keep the same order.
 */
#include "data/CRowWriter.h"

#include <algorithm>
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

// The format takes the table first and the condition second. Statement i belongs to rows[i], which
// the callers rely on when they report a row or look up its count.
std::vector<CRowStatement> RowStatements(const char* lpszFormat, const std::string& table,
                                         const std::vector<CRowCondition>& rows) {
    std::vector<CRowStatement> statements;
    statements.reserve(rows.size());
    for (const CRowCondition& row : rows) {
        statements.push_back({FormatText(lpszFormat, {table, row.strWhere}), row.params});
    }
    return statements;
}

// Runs work(hdbc, bTransaction) on the connection, in a transaction where the
// data source has them: committed when the result is done, rolled back when
// it is not or when the work throws.
template <class Result, class Work>
Result InTransaction(CMODBC& db, const char* lpszWhat, Work work) {
    // False means there is no transaction: the work still runs, but there is nothing to commit or
    // roll back, so it is told through bTransaction.
    const bool bTransaction = db.BeginTrans();
    Result result;
    try {
        result = db.RunOnConnection(lpszWhat, [work = std::move(work), bTransaction](SQLHDBC hdbc) {
            return work(hdbc, bTransaction);
        });
    } catch (...) {
        // The rollback comes before the exception travels on, so the connection is not left inside
        // an open transaction.
        if (bTransaction) {
            db.Rollback();
        }
        throw;
    }
    if (bTransaction) {
        if (result.bDone) {
            db.CommitTrans();
        } else {
            db.Rollback();
        }
    }
    return result;
}

}  // namespace

// The connection is held by reference and must outlive the writer.
CRowWriter::CRowWriter(CMODBC& db, CTableName table) : m_db(db), m_table(std::move(table)) {}

CRowWriter::CDeletePlan CRowWriter::PlanDelete(const std::vector<CRowCondition>& highlighted) {
    // Rows listed alike (true duplicates) have one condition: it is counted
    // and deleted once, for as many rows as were highlighted with it.
    CDeletePlan plan;
    for (const CRowCondition& condition : highlighted) {
        // Conditions A, B, A become rows {A, B} with highlighted {2, 1}.
        const auto same = std::find(plan.rows.begin(), plan.rows.end(), condition);
        if (same != plan.rows.end()) {
            ++plan.highlighted[static_cast<std::size_t>(same - plan.rows.begin())];
        } else {
            plan.rows.push_back(condition);
            plan.highlighted.push_back(1);
        }
    }
    // Counting follows the merging: if A matches 2 rows and stood here twice, the total would say
    // 4.
    plan.counts = CountRows(plan.rows);
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        plan.nTotal += plan.counts[i];
        // With highlighted {2, 1} and counts {2, 0}, the total is 2 and bChanged is set, as 0 < 1.
        // More matches than highlighted rows do not set it; they show in the total only.
        plan.bChanged = plan.bChanged || plan.counts[i] < plan.highlighted[i];
    }
    return plan;
}

std::vector<long> CRowWriter::CountRows(const std::vector<CRowCondition>& rows) {
    std::vector<CRowStatement> statements =
        RowStatements("select count(*) from %s %s", m_db.TableForSql(m_table), rows);
    return m_db.RunOnConnection(
        rows.size() == 1 ? "Counting the row" : "Counting the rows",
        [statements = std::move(statements)](SQLHDBC hdbc) {
            std::vector<long> counts;
            counts.reserve(statements.size());
            for (const CRowStatement& statement : statements) {
                // A query that yields no value counts as 0 rows.
                counts.push_back(LeadingInteger(
                    QueryDirect(hdbc, statement.sql, statement.params).value_or("0")));
            }
            return counts;
        });
}

CRowWriter::CDeleted CRowWriter::DeleteRows(const std::vector<CRowCondition>& rows,
                                            const std::vector<long>& confirmed) {
    std::vector<CRowStatement> statements =
        RowStatements("DELETE FROM %s %s", m_db.TableForSql(m_table), rows);
    CDeleted deleted = InTransaction<CDeleted>(
        m_db, rows.size() == 1 ? "Deleting the row" : "Deleting the rows",
        [statements = std::move(statements), confirmed](SQLHDBC hdbc, bool bTransaction) {
            CDeleted result;
            result.bTransaction = bTransaction;
            for (std::size_t i = 0; i < statements.size(); ++i) {
                const SQLLEN nAffected =
                    ExecuteDirect(hdbc, statements[i].sql, statements[i].params);
                // -1: the driver does not tell, so there is nothing to check.
                if (i < confirmed.size() && nAffected > confirmed[i]) {
                    result.nRow = i;
                    result.nAffected = nAffected;
                    // Without a transaction these rows are gone for good, so they belong in the
                    // total.
                    if (!bTransaction) {
                        result.nDeleted += nAffected;
                    }
                    return result;
                }
                // An unknown count (-1) adds nothing: 2, -1 and 1 give 3.
                result.nDeleted += std::max<SQLLEN>(nAffected, 0);
            }
            result.bDone = true;
            return result;
        });
    // The sum still holds the rows of earlier statements, which the rollback has brought back.
    if (deleted.bTransaction && !deleted.bDone) {
        deleted.nDeleted = 0;  // rolled back
    }
    return deleted;
}

CRowWriter::CUpdated CRowWriter::UpdateRows(const std::vector<CRowChange>& rows,
                                            const std::vector<long>* pConfirmed) {
    struct CStatement {
        std::string sql;
        std::vector<CSqlParam> params;
        // Stands when the caller passes no confirmed count for the row.
        long nConfirmed = 1;
    };
    const std::string table = m_db.TableForSql(m_table);
    std::vector<CStatement> statements;
    statements.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CRowChange& row = rows[i];
        CStatement statement;
        statement.sql = "UPDATE " + table + " SET ";
        // Columns a and b give "SET a = ?, b = ?".
        for (std::size_t c = 0; c < row.columns.size(); ++c) {
            statement.sql += (c > 0 ? ", " : "") + row.columns[c] + " = ?";
        }
        statement.sql += row.identity.strWhere + row.listed.strWhere;
        // Parameters are bound by position, so they follow the question marks in the text: new
        // values, then identity, then listed values. Changing the order of one means changing the
        // other.
        statement.params = row.values;
        statement.params.insert(statement.params.end(), row.identity.params.begin(),
                                row.identity.params.end());
        statement.params.insert(statement.params.end(), row.listed.params.begin(),
                                row.listed.params.end());
        if (pConfirmed != nullptr && i < pConfirmed->size()) {
            statement.nConfirmed = (*pConfirmed)[i];
        }
        statements.push_back(std::move(statement));
    }
    return InTransaction<CUpdated>(
        m_db, rows.size() == 1 ? "Saving the row" : "Saving the rows",
        [statements = std::move(statements)](SQLHDBC hdbc, bool bTransaction) {
            CUpdated result;
            result.bTransaction = bTransaction;
            CPreparedStatements prepared(hdbc);
            for (std::size_t i = 0; i < statements.size(); ++i) {
                // Set before the statement runs, so that both a refusal and a wrong count name the
                // right row.
                result.nRow = i;
                try {
                    result.nAffected = prepared.Execute(statements[i].sql, statements[i].params);
                } catch (const CDBException& e) {
                    if (IsCurrentWorkCancelled() && IsCancelFailure(e)) {
                        throw;  // the user's own Cancel: nothing to report
                    }
                    // A refusal is returned instead of thrown, so the caller also learns the row;
                    // bDone stays false, which rolls back.
                    result.failure = e;
                    return result;
                }
                // -1: the driver does not tell, so there is nothing to check.
                if (result.nAffected >= 0 && result.nAffected != statements[i].nConfirmed) {
                    return result;
                }
            }
            result.bDone = true;
            return result;
        });
}

}  // namespace kestrel
