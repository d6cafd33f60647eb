#pragma once
// Every message box of Kestrel goes through this service: the Qt layer's boxes
// and, as the process's message sink, those of the Qt-free layers. A test sets a
// script: then no box is shown and every request goes to the script, which
// answers it (see CScriptedMessages).

#include <functional>
#include <string>

#include "framework/odbc/MessageSink.h"

class QWidget;

namespace kestrel {

class CMessageService final : public IMessageSink {
public:
    using Script = std::function<MsgResult(const MessageRequest&)>;

    static CMessageService& Instance();

    // Makes the service the process's message sink (CApplication does this).
    static void Install();
    static void Uninstall();

    // The sink's entry: the box is owned by the main window.
    MsgResult Show(const MessageRequest& request) override;

    // Shows a box owned by pOwner's window (nullptr: the main window). An empty
    // title means the application's title, "Kestrel". The first button is the
    // default. Without a script on the offscreen platform nobody can answer: the
    // request goes to standard error and gets the cautious answer (OK, No, Cancel).
    static MsgResult ShowBox(QWidget* pOwner, const MessageRequest& request);

    // A plain box for input errors: OK, no icon, title "Kestrel".
    static void ShowPlain(const std::string& text, QWidget* pOwner = nullptr);
    // "Confirmation" with Yes and No and the question icon; true only for Yes.
    // With bDefaultNo, No is the default button (for questions whose Yes loses data).
    static bool Confirm(const std::string& text, QWidget* pOwner = nullptr,
                        bool bDefaultNo = false);
    // An error report: OK, exclamation icon, title "Kestrel".
    static void ShowError(const std::string& text, QWidget* pOwner = nullptr);

    // The test seam. Returns the previous script; an empty one shows real boxes.
    static Script SetScript(Script script);

    // The answer of a box nobody answers: OK, No or Cancel.
    static MsgResult CautiousAnswer(MsgButtons buttons);

private:
    CMessageService() = default;
};

}  // namespace kestrel
