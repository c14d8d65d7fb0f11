#pragma once
// Choosing where records go: standard output, the requested log file, or the per-user
// fallback file.

#include <functional>
#include <memory>
#include <string_view>

#include "logging/config.h"
#include "logging/sink.h"

namespace kv::logging {

using StandardLogFunc = std::function<void(std::string_view)>;

// Resolves the sink for `cfg` and fills in ActualFilePath (and Output, set to "stdout"
// when no file could be opened). Notes about fallbacks go to `stdlog`. Never fails.
std::unique_ptr<Sink> openSink(Config& cfg, const StandardLogFunc& stdlog);

}  // namespace kv::logging
