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

// The access list of the folder on Windows, in the security descriptor string format:
// protected (nothing inherited), full control for the local system and the
// administrators, passed on to everything made inside.
inline constexpr std::string_view kTempFolderAccess = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

}  // namespace jackprobe
