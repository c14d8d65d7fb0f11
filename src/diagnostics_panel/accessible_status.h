#pragma once
// What screen readers say for the panel's status glyphs, whose colour and shape carry
// the level: the level as a word, the banner's glyph, a ping row's indicator.

#include <string>
#include <string_view>

#include "diagnostics_panel/status_level.h"

namespace kv::diagnostics_panel {

// "good", "fair", "poor", or "waiting" for a level not yet known.
std::string levelWord(statusLevel level, std::string_view lang);

// The banner glyph's name: "Status: good".
std::string statusGlyphName(statusLevel level, std::string_view lang);

// A ping row's indicator: its target, its level and its value ("Google: good, 23 ms").
std::string indicatorName(std::string_view target, statusLevel level, std::string_view value,
                          std::string_view lang);

}  // namespace kv::diagnostics_panel
