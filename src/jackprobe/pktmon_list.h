#pragma once
// Reading the packet monitor's component list ("pktmon list") for the identifier of a
// network adapter.

#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// Whether a line of the list names the adapter `ifName` as a whole, ignoring case: in
// parentheses ("... I219-V  (Ethernet)") or as the end of the line after a blank, tab or
// colon ("    Name: Ethernet"), or as the whole line. A name that is only a part of a
// longer one does not count: "Ethernet" is not named by "(Ethernet 2)" nor by
// "Intel(R) Ethernet Connection".
bool lineNamesAdapter(std::string_view line, std::string_view ifName);

// The component identifier of the adapter named `ifName` in `listOutput`:
// - a line that names the adapter (lineNamesAdapter) and starts with a number gives that
//   number;
// - a line that names the adapter without a leading number gives the nearest number
//   above it: from a heading "Component <n>" (blanks, tabs or colons may stand before
//   the number) or from a row that starts with a number;
// the first line that names the adapter decides. Otherwise the error
// "component ID not found for interface <ifName>".
kv::Result<std::string> componentIDFromPktmonList(std::string_view listOutput,
                                                  std::string_view ifName);

}  // namespace jackprobe
