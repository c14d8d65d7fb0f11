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

// The text report as one text (what printDiscoveryData writes).
std::string discoveryReportText(const OutputData& data);

// "label: value\n", or "label: (not present)\n" when value is empty; appended to `out`.
void printLine(std::string& out, std::string_view label, std::string_view value);

// The indented JSON document (two blanks per level, no trailing line feed); "{}" for an
// empty result.
kv::Result<std::string> marshalIndentJSON(const OutputData& data);

}  // namespace kv::discovery
