#pragma once
// Root of Kestrel's exception family. Thrown by value, caught by reference.
// A handler that "reports" an exception calls ReportError and lets it go.

#include <exception>
#include <string>

#include "framework/odbc/MessageSink.h"

namespace kestrel {

class CException : public std::exception {
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    virtual ~CException() = default;

    // Fills all nMaxError bytes of the buffer with zeros, then copies at most
    // nMaxError - 1 bytes of the message. True when the buffer holds a non-empty
    // text. The help context is never written. nMaxError must be at least 1.
    virtual bool GetErrorMessage(char* lpszError, unsigned nMaxError,
                                 unsigned* pnHelpContext = nullptr) const;

    // Shows the message (512 bytes at most) in a message box with the given
    // buttons, titled with the application's name. A box that asks for no icon
    // shows the warning (exclamation) icon, as every application message box does.
    MsgResult ReportError(MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None) const;

    // The whole message, however long.
    virtual std::string GetMessageText() const;

    // The message for code that knows only std::exception.
    const char* what() const noexcept override;

protected:
    // Copies text into the buffer as GetErrorMessage describes.
    static bool CopyMessage(const std::string& text, char* lpszError, unsigned nMaxError);

private:
    mutable std::string m_strWhat;
};

}  // namespace kestrel
