#pragma once
// What one entry of the data source's type list means for a field definition:
// whether a field can be created from its name (and a size) alone, and whether
// a size must be given. Drivers report CREATE_PARAMS loosely: an optional
// precision looks the same as a length that is needed, and MariaDB lists ENUM
// and SET, which need a list of values, with no parameters at all.

#include <cstdint>
#include <string>
#include <vector>

#include "db/CTypeInfo.h"

namespace kestrel {

// What a data source's server can make beyond what its driver's type list
// says: the driver's catalog can be incomplete (psqlODBC lists timestamptz
// but no plain timestamp, no serial, no jsonb) or capped (psqlODBC gives its
// MaxVarcharSize, 255 by default, as the size of varchar: its fetch buffer,
// not the column's limit).
struct CServerTypes {
    std::string strServer;  // the data source's name, as the size message names it
    // Types the server has that the driver may leave out (PostgreSQL: the
    // names of these its pg_type holds).
    std::vector<std::string> names;
    // The longest VARCHAR and CHAR the server makes (0: as the driver says).
    std::int32_t nMaxVarchar = 0;
    std::int32_t nMaxChar = 0;
};

// PostgreSQL's own bound on the length of varchar(n) and char(n), fixed in
// the server ("length for type varchar cannot exceed 10485760").
inline constexpr std::int32_t kPostgresMaxLength = 10485760;
// The most bytes MariaDB and MySQL give one VARCHAR; its length in characters
// is this divided by the bytes of the widest character of the character set.
inline constexpr std::int32_t kMySqlMaxVarcharBytes = 65535;
// SQLite keeps a declared length as a name only; a value may hold up to its
// length limit (SQLITE_MAX_LENGTH, 1,000,000,000 bytes by default).
inline constexpr std::int32_t kSqliteMaxLength = 1000000000;

// The type names a PostgreSQL server is asked about (whether pg_type has them).
const std::vector<std::string>& PostgresOptionalTypes();

// The driver's type list with what the server allows put in: PostgreSQL's
// plain timestamp, json and jsonb where the server has them, and serial,
// bigserial and smallserial, each only when the list lacks its name; the
// sizes of the character types that take a length raised to the server's
// (strServer then names who says so). dbms is SQL_DBMS_NAME.
std::vector<CTypeInfo> CompleteTypeList(std::vector<CTypeInfo> types, const std::string& dbms,
                                        const CServerTypes& server);

// True for a type whose parameters are a list of values (ENUM, SET): a field
// of it cannot be made from a type name and a size.
bool IsValueListType(const CTypeInfo& type);

// True for a character or binary type (fixed or varying, not long) whose
// parameters name a length: the field needs a size. Any other type with
// parameters (a precision and scale, or the length of SQLite's text) may
// leave them out.
bool TypeRequiresSize(const CTypeInfo& type);

}  // namespace kestrel
