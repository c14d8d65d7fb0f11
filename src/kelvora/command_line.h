#pragma once
// The desktop program's own command-line requests, answered before any window opens:
// --version and --help. Every other argument is left to the toolkit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::app {

// The text to print before exiting with status 0 when `args` (the program name first)
// ask for the version ("--version") or the help ("--help", "-h"); the first such argument
// decides. Nothing when the window is to open.
std::optional<std::string> informationRequest(const std::vector<std::string_view>& args);

// "kelvora <version>" and a line feed.
std::string versionText();

// The usage, the options and where the configuration file is looked for.
std::string helpText();

// Writes `text` where the user who started the program reads it: standard output when it
// is connected; on Windows, where the desktop program has no console of its own, the
// console of the process that started it, when there is one.
void writeToStartingConsole(std::string_view text);

}  // namespace kv::app
