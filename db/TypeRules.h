#pragma once
// What one entry of the data source's type list means for a field definition:
// whether a field can be created from its name (and a size) alone, and whether
// a size must be given. Drivers report CREATE_PARAMS loosely: an optional
// precision looks the same as a length that is needed, and MariaDB lists ENUM
// and SET, which need a list of values, with no parameters at all.

#include "db/CTypeInfo.h"

namespace kestrel {

// True for a type whose parameters are a list of values (ENUM, SET): a field
// of it cannot be made from a type name and a size.
bool IsValueListType(const CTypeInfo& type);

// True for a character or binary type (fixed or varying, not long) whose
// parameters name a length: the field needs a size. Any other type with
// parameters (a precision and scale, or the length of SQLite's text) may
// leave them out.
bool TypeRequiresSize(const CTypeInfo& type);

}  // namespace kestrel
