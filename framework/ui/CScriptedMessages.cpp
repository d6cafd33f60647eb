/*
 * Hooks itself into the message service as its script and gives the previous script back when
 * destroyed, so nested objects must end in reverse order of creation. Handle records each request
 * before it decides on the answer.
 */
#include "framework/ui/CScriptedMessages.h"

#include <stdexcept>

namespace kestrel {

CScriptedMessages::CScriptedMessages() {
    m_previous = CMessageService::SetScript(
        [this](const MessageRequest& request) { return Handle(request); });
}

CScriptedMessages::~CScriptedMessages() {
    CMessageService::SetScript(std::move(m_previous));
}

CScriptedMessages& CScriptedMessages::Answer(MsgResult result) {
    return Answer([result] { return result; });
}

CScriptedMessages& CScriptedMessages::Answer(std::function<MsgResult()> action) {
    m_answers.push_back(std::move(action));
    return *this;
}

const MessageRequest& CScriptedMessages::Last() const {
    if (m_requests.empty()) {
        throw std::logic_error("No message box was shown");
    }
    return m_requests.back();
}

void CScriptedMessages::Clear() {
    m_requests.clear();
    m_answers.clear();
    m_nUnanswered = 0;
}

MsgResult CScriptedMessages::Handle(const MessageRequest& request) {
    m_requests.push_back(request);
    if (request.buttons == MsgButtons::Ok) {
        return MsgResult::Ok;
    }
    if (m_answers.empty()) {
        ++m_nUnanswered;
        return CMessageService::CautiousAnswer(request.buttons);
    }
    // The answer leaves the queue before it runs, because its action may itself bring up a message
    // box and re-enter Handle; that inner question then takes the next answer.
    const std::function<MsgResult()> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer();
}

}  // namespace kestrel
