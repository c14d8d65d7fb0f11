#pragma once
// The command line of a Windows child process. Windows passes one text to a new
// process; the child splits it back into arguments (CommandLineToArgvW and the C
// runtime follow the same rules). These functions quote so that the split gives back
// exactly the list: blanks, quotes, backslashes before quotes or at the end, and
// empty arguments survive. Plain text functions, usable and tested on every platform.

#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// One argument quoted for the child's splitting rules (not the program name).
std::string quoteWindowsArg(std::string_view arg);

// The program name in double quotes (it is split by simpler rules: no escapes; a
// Windows path holds no quote) followed by every argument quoted, separated by blanks.
std::string buildWindowsCommandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace kv::platform
