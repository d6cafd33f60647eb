/*
 * Delivers an exception's text into a caller's buffer, a message box or what(). All three start
 * from the virtual GetMessageText, so overriding that one method is enough for a derived class.
 */
#include "framework/odbc/CException.h"

#include <cstring>
#include <vector>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

bool CException::CopyMessage(const std::string& text, char* lpszError, unsigned nMaxError) {
    if (lpszError == nullptr || nMaxError == 0) {
        return false;
    }
    // The cut leaves at least one of these zeros behind the text as its terminator: a buffer of
    // 512 bytes takes 511 of text.
    std::memset(lpszError, 0, nMaxError);
    // Cut at a character's boundary, never inside one.
    const std::string_view cut = LeftBytes(text, nMaxError - 1);
    std::memcpy(lpszError, cut.data(), cut.size());
    return lpszError[0] != '\0';
}

bool CException::GetErrorMessage(char* lpszError, unsigned nMaxError, unsigned*) const {
    return CopyMessage(GetMessageText(), lpszError, nMaxError);
}

std::string CException::GetMessageText() const {
    return {};
}

const char* CException::what() const noexcept {
    try {
        // The member keeps the text alive behind the returned pointer; the next call of what() on
        // this object may invalidate it.
        m_strWhat = GetMessageText();
    } catch (...) {
        m_strWhat.clear();
    }
    return m_strWhat.c_str();
}

MsgResult CException::ReportError(MsgButtons buttons, MsgIcon icon) const {
    std::vector<char> buffer(512);
    GetErrorMessage(buffer.data(), static_cast<unsigned>(buffer.size()));
    if (icon == MsgIcon::None) {
        icon = MsgIcon::Exclamation;
    }
    return GetMessageSink().Show(MessageRequest{buffer.data(), {}, buttons, icon, false});
}

}  // namespace kestrel
