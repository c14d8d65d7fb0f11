/*
 * Maps a status level to glyphs, colours and message keys, and computes the alpha of the pulse. In
 * each switch the default branch takes the unknown level. The scheme changes only colours: a level
 * keeps its banner glyph and its indicator glyph in both.
 */
#include "diagnostics_panel/status_level.h"

#include <algorithm>
#include <cmath>

namespace kv::diagnostics_panel {

namespace {

// The indicators' colours on the dark scheme's cards (#1F2937).
constexpr Rgba darkGreen{74, 222, 128, 255};
constexpr Rgba darkYellow{250, 204, 21, 255};
constexpr Rgba darkRed{248, 113, 113, 255};
constexpr Rgba darkGray{156, 163, 175, 255};

// The braces fill background, glyph and glyph colour in that order; swapping the two colours would
// still compile.
BannerLook lightBanner(statusLevel level) {
    switch (level) {
        case statusGreen:
            return {{220, 252, 231, 255}, "\u2713", {21, 128, 61, 255}};
        case statusYellow:
            return {{254, 249, 195, 255}, "\u26A0", {133, 77, 14, 255}};
        case statusRed:
            return {{254, 226, 226, 255}, "\u2715", {185, 28, 28, 255}};
        default:
            return {{229, 231, 235, 255}, "\u2026", {75, 85, 99, 255}};
    }
}

BannerLook darkBanner(statusLevel level) {
    switch (level) {
        case statusGreen:
            return {{20, 83, 45, 255}, "\u2713", {134, 239, 172, 255}};
        case statusYellow:
            return {{113, 63, 18, 255}, "\u26A0", {253, 230, 138, 255}};
        case statusRed:
            return {{127, 29, 29, 255}, "\u2715", {254, 202, 202, 255}};
        default:
            return {{55, 65, 81, 255}, "\u2026", {209, 213, 219, 255}};
    }
}

}  // namespace

BannerLook bannerLook(statusLevel level, kv::ColorScheme scheme) {
    // Any scheme other than dark gets the light look.
    return scheme == kv::ColorScheme::dark ? darkBanner(level) : lightBanner(level);
}

IndicatorLook indicatorLook(statusLevel level, kv::ColorScheme scheme) {
    const bool dark = scheme == kv::ColorScheme::dark;
    switch (level) {
        case statusGreen:
            return {"\u2713", dark ? darkGreen : colorGreen};
        case statusYellow:
            return {"~", dark ? darkYellow : colorYellow};
        case statusRed:
            return {"\u2715", dark ? darkRed : colorRed};
        default:
            return {"\u00B7", dark ? darkGray : colorGray};
    }
}

std::string_view bannerMessageKey(statusLevel level) {
    switch (level) {
        case statusGreen:
            return "diag_status_green";
        case statusYellow:
            return "diag_status_yellow";
        case statusRed:
            return "diag_status_red";
        default:
            return "diag_status_collecting";
    }
}

int PulsePhase::nextAlpha() {
    // The first tick gives 207 + 48 × sin(0.12), about 212.7, so 212. A full swing takes about 52
    // ticks, some 4.2 seconds at 80 ms each.
    phase_ += 0.12;
    const int alpha = static_cast<int>(207 + 48 * std::sin(phase_));
    // The sine term already spans 159 to 255; the clamp keeps rounding from leaving that range.
    return std::clamp(alpha, 159, 255);
}

}  // namespace kv::diagnostics_panel
