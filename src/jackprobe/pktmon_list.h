#pragma once
// Reading the packet monitor's component list ("pktmon list") for the identifier of a
// network adapter.

#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// The component identifier of the adapter named `ifName` in `listOutput`:
// - a line that contains the name (ignoring case) and starts with a number gives that
//   number;
// - a line that contains the name without a leading number gives the nearest number
//   above it: from a heading "Component <n>" (blanks, tabs or colons may stand before
//   the number) or from a row that starts with a number;
// the first line that contains the name decides. Otherwise the error
// "component ID not found for interface <ifName>".
kv::Result<std::string> componentIDFromPktmonList(std::string_view listOutput,
                                                  std::string_view ifName);

}  // namespace jackprobe
