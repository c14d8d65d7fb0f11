// The console's output code page: UTF-8 while kelvora-cli runs, the earlier one after.

#include <windows.h>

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

}  // namespace kv::cli
