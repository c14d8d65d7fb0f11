#pragma once
// The text report and the JSON document of the discovery tool's findings.

#include <cstdio>
#include <string>
#include <string_view>

#include "common/error.h"
#include "discovery/discovery.h"

namespace kv::discovery {

// Writes the text report to `out`.
void printDiscoveryData(const OutputData& data, std::FILE* out);

// The text report as one text (what printDiscoveryData writes). Every text that came from
// the wire or the capture file is shown with its control characters escaped
// (kv::visibleText), so a frame cannot drive the terminal; the JSON keeps them as JSON
// escapes.
std::string discoveryReportText(const OutputData& data);

// "label: value\n" with the value's control characters escaped, or "label: (not
// present)\n" when value is empty; appended to `out`.
void printLine(std::string& out, std::string_view label, std::string_view value);

// The indented JSON document (two blanks per level, no trailing line feed); "{}" for an
// empty result.
kv::Result<std::string> marshalIndentJSON(const OutputData& data);

}  // namespace kv::discovery
