/*
 * Gathers what the catalog says about an opened table, and the list of types a connection offers.
 * For a table, the reads run one after another and each passes through Reported, so a failed one
 * leaves its partial rows and does not hold up the next. For the types, the driver's list comes
 * first; only when it is whole does ReadServerTypes ask the server for further names and length
 * limits, which CompleteTypeList then merges into it.
 */
#include "db/CatalogReads.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/TypeRules.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// What the server allows beyond its driver's type list; a failure is
// reported and nothing more is known.
CServerTypes ReadServerTypes(SQLHDBC hdbc, const std::string& dbms, bool bMySql) {
    CServerTypes server;
    server.strServer = dbms;
    try {
        if (EqualsNoCase(dbms, "PostgreSQL")) {
            std::vector<CSqlParam> params;
            std::string markers;
            for (const std::string& name : PostgresOptionalTypes()) {
                params.push_back({name, SQL_VARCHAR, 0, 0});
                markers += markers.empty() ? "?" : ", ?";
            }
            // QueryDirect hands back one text, so string_agg folds the matching names into it;
            // with no match the aggregate is NULL. Restricting the namespace to pg_catalog keeps
            // out a user's own type of the same name.
            const std::optional<std::string> names = QueryDirect(
                hdbc,
                "SELECT string_agg(CAST(typname AS text), ',') FROM pg_catalog.pg_type WHERE "
                "typnamespace = "
                "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = 'pg_catalog') AND "
                "typname IN (" +
                    markers + ")",
                params);
            const std::string list = names.value_or("");
            // Splits at the commas: "json,jsonb" gives "json", drops five characters, then gives
            // "jsonb". Both std::min calls cover the last name, where find returns npos. The views
            // point into list, which must outlive the loop.
            for (std::string_view rest = list; !rest.empty();) {
                const std::size_t comma = std::min(rest.find(','), rest.size());
                server.names.emplace_back(rest.substr(0, comma));
                rest.remove_prefix(std::min(comma + 1, rest.size()));
            }
            server.nMaxVarchar = kPostgresMaxLength;
            server.nMaxChar = kPostgresMaxLength;
        } else if (bMySql) {
            // Tables are made in the database's character set; the widest of its characters.
            const long nBytes = LeadingInteger(
                QueryDirect(hdbc,
                            "SELECT MAXLEN FROM information_schema.CHARACTER_SETS WHERE "
                            "CHARACTER_SET_NAME = @@character_set_database")
                    .value_or("0"));
            // No answer or an unreadable one must not become a divisor. With a MAXLEN of 4, a
            // VARCHAR may have a quarter of the byte limit in characters. CHAR gets no limit here,
            // so the driver's size stands.
            if (nBytes > 0) {
                server.nMaxVarchar = static_cast<std::int32_t>(kMySqlMaxVarcharBytes / nBytes);
            }
        } else if (EqualsNoCase(dbms, "SQLite")) {
            server.nMaxVarchar = kSqliteMaxLength;
            server.nMaxChar = kSqliteMaxLength;
        }
    } catch (const CDBException& e) {
        // The driver's list stays as it is.
        ReportPartialFailure(e);
        // Drops whatever was filled in before the throw, the server's name included, so that no
        // half-known answer reaches CompleteTypeList.
        server = CServerTypes();
    }
    return server;
}

}  // namespace

CTableCatalog ReadTableCatalog(const CCatalogReader& reader, const CCatalogArgs& args, bool bView) {
    CTableCatalog catalog;
    if (!bView) {
        catalog.indexRows = Reported(reader.IndexRows(args));
    }
    catalog.typeNames = Reported(reader.ColumnTypeNames(args));
    if (!bView) {
        for (CKeyColumn& column : Reported(reader.PrimaryKeyColumns(args))) {
            // A key over columns a and b comes as two rows: the name is simply set again, and the
            // columns keep the order of the rows.
            catalog.primaryKey.strName = column.strName;
            catalog.primaryKey.columns.push_back(std::move(column.strColumn));
        }
        catalog.foreignKeys = Reported(reader.ForeignKeys(args));
    }
    return catalog;
}

std::vector<CTypeInfo> ReadTypeList(SQLHDBC hdbc, const std::string& dbms, bool bMySql) {
    CCatalogRows<CTypeInfo> read = CCatalogReader(hdbc).Types();
    // A list cut short must not be completed: a type missing from it would be taken for one the
    // driver leaves out, and added as the server's own.
    if (read.failure) {
        // What could be read, as it was read.
        return Reported(std::move(read));
    }
    return CompleteTypeList(std::move(read.rows), dbms, ReadServerTypes(hdbc, dbms, bMySql));
}

}  // namespace kestrel
