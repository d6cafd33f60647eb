#pragma once
#include "framework/odbc/CException.h"

namespace kestrel {

// An operation the object does not support.
class CNotSupportedException : public CException {
public:
    std::string GetMessageText() const override { return "Attempted an unsupported operation."; }
};

}  // namespace kestrel
