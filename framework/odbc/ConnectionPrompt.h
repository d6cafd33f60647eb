#pragma once
// What a connection asks the user when its connect string is not enough: which
// data source to use, or a user name and password the driver accepts. The user
// interface installs the real prompt; without one, nothing is asked.

#include <optional>
#include <string>

namespace kestrel {

struct LoginAnswer {
    std::string user;
    std::string password;
};

class IConnectionPrompt {
public:
    virtual ~IConnectionPrompt() = default;

    // The connect string names no data source, driver or file data source.
    // Returns the connect string to use instead, or nothing when the user cancels.
    virtual std::optional<std::string> SelectDataSource(const std::string& connect) = 0;

    // The driver refused the login. `target` names the data source (or driver),
    // `user` is the user name tried so far, `driverMessage` the driver's words.
    // Returns the login to try, or nothing when the user cancels.
    virtual std::optional<LoginAnswer> AskLogin(const std::string& target, const std::string& user,
                                                const std::string& driverMessage) = 0;
};

// The process-wide prompt (nullptr: none). Returns the previous one.
IConnectionPrompt* SetConnectionPrompt(IConnectionPrompt* prompt);
IConnectionPrompt* GetConnectionPrompt();

}  // namespace kestrel
