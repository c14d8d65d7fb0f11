#pragma once
// A new, uniquely named folder in the system's temporary directory.

#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// Creates "<temp>/<prefix><random part>" in one step, open to nobody but its owner,
// and returns its path: with mkdtemp (mode 0700) on Linux; on Windows with an access list
// of its own that grants the local system and the administrators alone (jackprobe runs
// elevated), nothing inherited from the temporary folder. Fails with "mkdir <path>:
// <cause>" (or the cause of finding the temp folder).
kv::Result<std::string> makeTempDir(std::string_view prefix);

}  // namespace jackprobe
