#pragma once
// Starting a tool for the capture and waiting for it, with its output kept.

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace jackprobe {

struct CommandOutput {
    std::string output;              // standard output and error together, trimmed
    std::optional<kv::Error> error;  // start failure, or "exit status N"
};

// Runs `name` (found through the search path) with `args`, in `dir` when it is not
// empty, and waits for it. The output is returned also when the tool fails.
CommandOutput runCmd(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& args);

}  // namespace jackprobe
