#pragma once
#include "framework/odbc/CException.h"

namespace kestrel {

// The user cancelled an operation; it is never reported.
class CUserException : public CException {};

}  // namespace kestrel
