// A program started from a terminal has its standard output there.
#include <cstdio>

#include "kelvora/command_line.h"

namespace kv::app {

void writeToStartingConsole(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace kv::app
