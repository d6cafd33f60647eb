/*
 * Makes and removes temporary folders, and answers connection questions from queues the test
 * filled beforehand. Each question is counted and takes the front answer; an empty queue records a
 * test failure and answers as Cancel would.
 */
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace kestrel::test {

CTempFolder::CTempFolder(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

CTempFolder::~CTempFolder() {
    // The error_code overload reports failures without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::optional<std::string> CScriptedPrompt::SelectDataSource(const std::string&) {
    ++m_nSelectCalls;
    if (m_selects.empty()) {
        ADD_FAILURE() << "unexpected data-source prompt";
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(m_selects.front());
    m_selects.pop_front();
    return answer;
}

std::optional<LoginAnswer> CScriptedPrompt::AskLogin(const std::string&, const std::string& user,
                                                     const std::string& driverMessage) {
    ++m_nLoginCalls;
    m_strLoginUser = user;
    m_strLoginMessage = driverMessage;
    if (m_logins.empty()) {
        ADD_FAILURE() << "unexpected login prompt";
        return std::nullopt;
    }
    std::optional<LoginAnswer> answer = std::move(m_logins.front());
    m_logins.pop_front();
    return answer;
}

}  // namespace kestrel::test
