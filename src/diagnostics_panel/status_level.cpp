#include "diagnostics_panel/status_level.h"

#include <algorithm>
#include <cmath>

namespace kv::diagnostics_panel {

BannerLook bannerLook(statusLevel level) {
    switch (level) {
        case statusGreen:
            return {{220, 252, 231, 255}, "\u2713", {22, 163, 74, 255}};
        case statusYellow:
            return {{254, 249, 195, 255}, "\u26A0", {161, 98, 7, 255}};
        case statusRed:
            return {{254, 226, 226, 255}, "\u2715", {185, 28, 28, 255}};
        default:
            return {{229, 231, 235, 255}, "\u2026", {107, 114, 128, 255}};
    }
}

IndicatorLook indicatorLook(statusLevel level) {
    switch (level) {
        case statusGreen:
            return {"\u2713", colorGreen};
        case statusYellow:
            return {"~", colorYellow};
        case statusRed:
            return {"\u2715", colorRed};
        default:
            return {"\u00B7", colorGray};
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
    phase_ += 0.12;
    const int alpha = static_cast<int>(207 + 48 * std::sin(phase_));
    return std::clamp(alpha, 159, 255);
}

}  // namespace kv::diagnostics_panel
