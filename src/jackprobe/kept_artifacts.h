#pragma once
// "-keep-traces": the capture's files are kept in the current folder. The capture itself
// (and the packet monitor, which writes its own files) runs in the private temporary
// folder; the files are then copied into the kept folder, each created there as a new
// file, so that nothing planted under one of the names is followed or overwritten.

#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// How many other names are tried when a file's name is taken: "<stem>-1<ext>" to
// "<stem>-<kMaxKeptNameTries><ext>".
inline constexpr int kMaxKeptNameTries = 99;

// The name to try at `attempt`: `name` itself at 0, then "discovery-1.pcapng",
// "discovery-2.pcapng", ... (the number before the last dot, or at the end).
std::string keptName(std::string_view name, int attempt);

// Copies the file `source` into `dir` as a new file named `name`, or under the first
// free name of keptName when that one is taken, and returns the path written. Errors:
// the reading or writing error, or "no free name for <name> in <dir>".
kv::Result<std::string> keepCopy(const std::string& source, const std::string& dir,
                                 std::string_view name);

}  // namespace jackprobe
