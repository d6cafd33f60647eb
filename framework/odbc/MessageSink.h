#pragma once
// How the Qt-free layers reach the user with a message box. The user interface
// installs its own sink; without one, messages go to standard error.

#include <string>

namespace kestrel {

// SaveDiscardCancel: Save answers Yes, Discard No; CommitRollbackCancel:
// Commit answers Yes, Rollback No.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel, CommitRollbackCancel };
enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;
    std::string title;  // empty: the application's title
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    bool systemModal = false;
    bool lastButtonDefault = false;  // the cautious last button (No, Cancel) is the default
};

// The answer of a box nobody answers: OK, No or Cancel.
MsgResult CautiousAnswer(MsgButtons buttons);

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual MsgResult Show(const MessageRequest& request) = 0;
};

// The process-wide sink; nullptr restores the standard-error sink. Returns the previous one.
IMessageSink* SetMessageSink(IMessageSink* sink);
IMessageSink& GetMessageSink();

// Shorthand for GetMessageSink().Show(...).
MsgResult ShowMessage(const std::string& text, const std::string& title = {},
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

}  // namespace kestrel
