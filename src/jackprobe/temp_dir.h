#pragma once
// A new, uniquely named folder in the system's temporary directory.

#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// Creates "<temp>/<prefix><random digits>" readable only by its owner and returns its
// path. Fails with "mkdir <path>: <cause>" (or the cause of finding the temp folder).
kv::Result<std::string> makeTempDir(std::string_view prefix);

}  // namespace jackprobe
