#pragma once
// The wide-text helpers of the Windows fetchers, under the names this module uses.

#include "common/windows_text.h"

namespace kv::platform {

using kv::fromWide;
using kv::toWide;
using kv::windowsErrorText;

}  // namespace kv::platform
