#pragma once
// For tests: while alive, message boxes are not shown but recorded, and the
// questions among them (any box with more than an OK button) are answered from a
// queue. Boxes with only OK are answered OK and take no answer from the queue; a
// question that finds the queue empty gets the cautious answer (No or Cancel)
// and is counted as unanswered.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "framework/ui/CMessageService.h"

namespace kestrel {

class CScriptedMessages {
public:
    CScriptedMessages();
    ~CScriptedMessages();
    CScriptedMessages(const CScriptedMessages&) = delete;
    CScriptedMessages& operator=(const CScriptedMessages&) = delete;

    // Queues the answer to the next question.
    CScriptedMessages& Answer(MsgResult result);
    // Queues an answer that first does something (as a user might, meanwhile).
    CScriptedMessages& Answer(std::function<MsgResult()> action);

    // Every box asked for, in order, with the title as shown ("Kestrel" for none).
    const std::vector<MessageRequest>& Requests() const { return m_requests; }
    std::size_t Count() const { return m_requests.size(); }
    // The last box; throws std::logic_error when there was none.
    const MessageRequest& Last() const;
    std::size_t Unanswered() const { return m_nUnanswered; }
    std::size_t PendingAnswers() const { return m_answers.size(); }
    // Forgets the recorded boxes and queued answers.
    void Clear();

private:
    MsgResult Handle(const MessageRequest& request);

    std::deque<std::function<MsgResult()>> m_answers;
    std::vector<MessageRequest> m_requests;
    std::size_t m_nUnanswered = 0;
    CMessageService::Script m_previous;
};

}  // namespace kestrel
