/*
 * Hands the stored message to CopyMessage together with the caller's buffer and size.
 */
#include "db/CMODBCException.h"

namespace kestrel {

bool CMODBCException::GetErrorMessage(char* lpszError, unsigned nMaxError, unsigned*) const {
    return CopyMessage(m_strMessage, lpszError, nMaxError);
}

}  // namespace kestrel
