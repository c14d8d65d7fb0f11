// The console's output code page: UTF-8 while kelvora-cli runs, the earlier one after;
// standard output in binary mode for output whose line ends are fixed.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "kelvora-cli/console.h"

namespace kv::cli {

Utf8Console::Utf8Console() : previous_(::GetConsoleOutputCP()) {
    if (previous_ != 0 && previous_ != CP_UTF8) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
}

Utf8Console::~Utf8Console() {
    if (previous_ != 0 && previous_ != CP_UTF8) {
        ::SetConsoleOutputCP(previous_);
    }
}

void useRawStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace kv::cli
