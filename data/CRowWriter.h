#pragma once
// Changes rows of one table, each row named by its condition (CRowCondition):
// counts what each condition matches now, deletes and updates, in one
// transaction where the data source has them, with the rows affected checked
// against what the user confirmed. Qt-free: the page asks the user and shows
// the outcome.

#include <sql.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/CRowCondition.h"
#include "db/CTableName.h"
#include "framework/odbc/CDBException.h"

namespace kestrel {

class CMODBC;

class CRowWriter {
public:
    // What deleting the highlighted rows comes to, counted now.
    struct CDeletePlan {
        std::vector<CRowCondition> rows;  // each condition once (true duplicates share one)
        std::vector<long> highlighted;    // how many highlighted rows each condition names
        std::vector<long> counts;         // the rows each condition matches now
        long nTotal = 0;                  // the rows that would go
        // Some highlighted row is no longer in the table as it was listed
        // (changed or deleted meanwhile): fewer rows match than were highlighted.
        bool bChanged = false;
    };
    // What a deletion did.
    struct CDeleted {
        bool bDone = false;         // every row went as confirmed (committed)
        bool bTransaction = false;  // it ran in a transaction: when not done, nothing went
        SQLLEN nDeleted = 0;        // rows deleted in all (of the statements that ran)
        // When not done: the first row whose DELETE affected more rows than
        // were confirmed for it, and how many it affected.
        std::size_t nRow = 0;
        SQLLEN nAffected = 0;
    };

    // One row's change: what tells the row apart, the changed columns' values
    // as listed (so that a change made meanwhile is not overwritten unseen),
    // and the new values.
    struct CRowChange {
        CRowCondition identity;            // " where id = ?"
        CRowCondition listed;              // " and status = ?" (columns that compare)
        std::vector<std::string> columns;  // the changed columns, as they go into SQL
        std::vector<CSqlParam> values;     // their new values
    };
    // What an update did.
    struct CUpdated {
        bool bDone = false;         // every row changed as confirmed (committed)
        bool bTransaction = false;  // it ran in a transaction: when not done, nothing changed
        // When not done: the row that stopped it, how many rows its UPDATE
        // changed, and the data source's refusal if that was why.
        std::size_t nRow = 0;
        SQLLEN nAffected = 0;
        std::optional<CDBException> failure;
    };

    CRowWriter(CMODBC& db, CTableName table);

    // "UPDATE <table> SET <columns> = ? ... <identity> <listed values>" for each
    // row, prepared once per text, all in one transaction. Each must change as
    // many rows as confirmed for it (nullptr: one each); any other count, or a
    // refused value, ends the update: rolled back where there is a
    // transaction. The result says which row and why.
    CUpdated UpdateRows(const std::vector<CRowChange>& rows, const std::vector<long>* pConfirmed);

    // The plan for deleting the rows of these conditions (one per highlighted row).
    CDeletePlan PlanDelete(const std::vector<CRowCondition>& highlighted);
    // Deletes as planned: each condition's rows, no more than counted.
    CDeleted Delete(const CDeletePlan& plan) { return DeleteRows(plan.rows, plan.counts); }

    // The rows each condition matches now, in their order: "select count(*)
    // from <table> <condition>".
    std::vector<long> CountRows(const std::vector<CRowCondition>& rows);

    // "DELETE FROM <table> <condition>" for each row, all in one transaction.
    // A DELETE that affects more rows than confirmed for its row ends the
    // deletion: rolled back where there is a transaction, else the rows
    // deleted until then stay deleted (the result says which). A failure
    // rolls back and is thrown.
    CDeleted DeleteRows(const std::vector<CRowCondition>& rows, const std::vector<long>& confirmed);

private:
    CMODBC& m_db;
    CTableName m_table;
};

}  // namespace kestrel
