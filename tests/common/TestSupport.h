#pragma once
// Stand-ins the tests install in place of the user and the user interface:
// a folder of their own, a message sink that records, a scripted connection
// prompt, a list that records its items. No Qt here.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/ListTarget.h"
#include "framework/odbc/MessageSink.h"

namespace kestrel::test {

// A fresh folder in the temporary directory, removed with all it holds when the
// object goes. Throws std::runtime_error when no folder can be made.
class CTempFolder {
public:
    explicit CTempFolder(const std::string& prefix = "kestrel-test");
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder();

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Records every message box (answering OK) while alive.
class CRecordingSink : public IMessageSink {
public:
    CRecordingSink() : m_pPrevious(SetMessageSink(this)) {}
    CRecordingSink(const CRecordingSink&) = delete;
    CRecordingSink& operator=(const CRecordingSink&) = delete;
    ~CRecordingSink() override { SetMessageSink(m_pPrevious); }

    MsgResult Show(const MessageRequest& request) override {
        m_messages.push_back(request);
        return MsgResult::Ok;
    }

    std::vector<MessageRequest> m_messages;

private:
    IMessageSink* m_pPrevious;
};

// The connection prompt while alive: answers from queues and counts the
// questions. A question with no answer queued fails the test and is cancelled.
class CScriptedPrompt : public IConnectionPrompt {
public:
    CScriptedPrompt() : m_pPrevious(SetConnectionPrompt(this)) {}
    CScriptedPrompt(const CScriptedPrompt&) = delete;
    CScriptedPrompt& operator=(const CScriptedPrompt&) = delete;
    ~CScriptedPrompt() override { SetConnectionPrompt(m_pPrevious); }

    // The next data-source answer; nothing means Cancel.
    void AnswerSelect(std::optional<std::string> connect) {
        m_selects.push_back(std::move(connect));
    }
    // The next login answer; nothing means Cancel.
    void AnswerLogin(std::optional<LoginAnswer> login) { m_logins.push_back(std::move(login)); }

    std::optional<std::string> SelectDataSource(const std::string& connect) override;
    std::optional<LoginAnswer> AskLogin(const std::string& target, const std::string& user,
                                        const std::string& driverMessage) override;

    int m_nSelectCalls = 0;
    int m_nLoginCalls = 0;
    std::string m_strLoginUser;     // the user name of the last login question
    std::string m_strLoginMessage;  // the driver's words of the last login question

private:
    std::deque<std::optional<std::string>> m_selects;
    std::deque<std::optional<LoginAnswer>> m_logins;
    IConnectionPrompt* m_pPrevious;
};

// A list or combo box that records its items.
class CListRecorder : public IListTarget {
public:
    explicit CListRecorder(Kind kind = Kind::ListBox) : m_kind(kind) {}
    Kind GetKind() const override { return m_kind; }
    void ResetContent() override {
        m_items.clear();
        ++m_nResets;
    }
    void AddString(const std::string& text) override { m_items.push_back(text); }

    Kind m_kind;
    std::vector<std::string> m_items;
    int m_nResets = 0;
};

}  // namespace kestrel::test
