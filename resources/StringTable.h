#pragma once
// Kestrel's string table: the application title, status-bar texts and the
// command prompts ("status-bar text\ntooltip").

#include <string>

namespace kestrel {

// The text of string nID; empty when there is none.
const std::string& LoadResourceString(int nID);

// Whether the table holds string nID.
bool HasResourceString(int nID);

// The two parts of a command prompt: before and after its line break.
std::string PromptStatusText(int nID);
std::string PromptTooltip(int nID);

}  // namespace kestrel
