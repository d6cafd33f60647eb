#pragma once
#include "framework/odbc/CException.h"

namespace kestrel {

// Lack of memory.
class CMemoryException : public CException {
public:
    std::string GetMessageText() const override { return "Out of memory."; }
};

}  // namespace kestrel
