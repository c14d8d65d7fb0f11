#pragma once
// Whether the desktop program has somewhere to show its window, asked before the toolkit
// starts (which would otherwise abort with a note about reinstalling).

#include <string>
#include <string_view>
#include <vector>

namespace kv::app {

// The message for the user when there is no display to open the window on; empty when
// there is one. `args` are the program's arguments (the toolkit reads "-platform").
std::string noDisplayMessage(const std::vector<std::string_view>& args);

}  // namespace kv::app
