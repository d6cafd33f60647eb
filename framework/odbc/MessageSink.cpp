/*
 * Sends message requests to the installed sink or, while g_pSink is null, to a fallback that
 * prints to standard error and gives the cautious answer.
 */
#include "framework/odbc/MessageSink.h"

#include <cstdio>

namespace kestrel {

MsgResult CautiousAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return MsgResult::Cancel;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::YesNoCancel:
        case MsgButtons::SaveDiscardCancel:
        case MsgButtons::CommitRollbackCancel:
            return MsgResult::Cancel;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return MsgResult::Cancel;
}

namespace {

// Without a user interface there is nobody to answer: questions get the cautious answer.
class CStdErrSink final : public IMessageSink {
public:
    MsgResult Show(const MessageRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.title.empty() ? "Kestrel" : request.title.c_str(),
                     request.text.c_str());
        return CautiousAnswer(request.buttons);
    }
};

CStdErrSink g_stdErrSink;
// Not owned: whoever installs a sink keeps it alive until another one replaces it.
IMessageSink* g_pSink = nullptr;

}  // namespace

IMessageSink* SetMessageSink(IMessageSink* sink) {
    // Null when the fallback was in use, so passing the result back later restores either state.
    IMessageSink* previous = g_pSink;
    g_pSink = sink;
    return previous;
}

IMessageSink& GetMessageSink() {
    return g_pSink ? *g_pSink : g_stdErrSink;
}

MsgResult ShowMessage(const std::string& text, const std::string& title, MsgButtons buttons,
                      MsgIcon icon) {
    return GetMessageSink().Show(MessageRequest{text, title, buttons, icon, false});
}

}  // namespace kestrel
