#pragma once
// Texts the SQL page shows in more than one place: how long a statement
// took, a statement on one line for a list, the message of a failure.

#include <chrono>
#include <exception>
#include <string>

namespace kestrel {

// "0.42 ms", "12 ms", "1.25 s".
std::string Took(std::chrono::microseconds duration);
// One line of a statement for a list: blanks run together, at most 200 characters.
std::string OneLine(const std::string& text);
// The message of a failure as the page lists it.
std::string FailureText(const std::exception_ptr& error);

}  // namespace kestrel
