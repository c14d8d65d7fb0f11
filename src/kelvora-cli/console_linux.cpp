// Terminals here take UTF-8 as it is, and line feeds are never translated.

#include <csignal>

#include "kelvora-cli/console.h"

namespace kv::cli {

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

void useRawStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kv::cli
