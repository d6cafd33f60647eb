#pragma once
// The catalog reads a command goes on after, as they run on the worker: a
// call that fails is reported (PendingReports.h; on the worker, so that a
// failure the user's Cancel caused is told apart) and what was read until
// then is used. Opening a table reads its catalog so, and connecting reads
// the data source's type list.

#include <sql.h>

#include <string>
#include <utility>
#include <vector>

#include "db/CCatalogReader.h"
#include "db/COpenTable.h"
#include "db/CTypeInfo.h"
#include "framework/odbc/PendingReports.h"

namespace kestrel {

// The rows of a read; its failure is reported.
template <class Row>
std::vector<Row> Reported(CCatalogRows<Row> read) {
    if (read.failure) {
        ReportPartialFailure(*read.failure);
    }
    return std::move(read.rows);
}

// What opening a table reads of the catalog beside its rows: its index rows,
// its columns' own type names, its primary key and its foreign keys (of a
// view only the type names).
CTableCatalog ReadTableCatalog(const CCatalogReader& reader, const CCatalogArgs& args, bool bView);

// The data source's types: what its driver lists, with what its server
// allows beyond that (CompleteTypeList, db/TypeRules.h); dbms is
// SQL_DBMS_NAME, bMySql true for MariaDB and MySQL. When the driver's list
// cannot be read in full, what was read is the list, as it was read; when
// the server cannot be asked, the driver's list stays as it is.
std::vector<CTypeInfo> ReadTypeList(SQLHDBC hdbc, const std::string& dbms, bool bMySql);

}  // namespace kestrel
