// Terminals here take UTF-8 as it is.

#include "kelvora-cli/console.h"

namespace kv::cli {

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace kv::cli
