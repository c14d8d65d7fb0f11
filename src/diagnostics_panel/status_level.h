#pragma once
// Status levels of the diagnostics panel and how each looks: the banner's background,
// glyph and glyph colour, the status indicators' glyph and colour, and the pulse that
// fades the indicators.

#include <cstdint>
#include <string_view>

#include "common/color_scheme.h"

namespace kv::diagnostics_panel {

// Good, warning, error, or not yet known. The numbers are the order of worse: a banner
// shows the worse of two known levels.
enum class statusLevel : int { unknown = -1, green = 0, yellow = 1, red = 2 };
inline constexpr statusLevel statusGreen = statusLevel::green;
inline constexpr statusLevel statusYellow = statusLevel::yellow;
inline constexpr statusLevel statusRed = statusLevel::red;
inline constexpr statusLevel statusUnknown = statusLevel::unknown;

// A non-premultiplied 8-bit colour.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The indicators' colours on the light scheme's white cards, each readable there (at
// least 4.5:1).
inline constexpr Rgba colorGreen{21, 128, 61, 255};
inline constexpr Rgba colorYellow{161, 98, 7, 255};
inline constexpr Rgba colorRed{220, 38, 38, 255};
inline constexpr Rgba colorGray{107, 114, 128, 255};

struct BannerLook {
    Rgba background;
    std::string_view glyph;  // UTF-8
    Rgba glyphColor;
};

// The banner's look for a level; unknown levels look grey with "…". The dark scheme has
// deep backgrounds with light glyphs; in both the glyph is readable on its background.
BannerLook bannerLook(statusLevel level, kv::ColorScheme scheme = kv::ColorScheme::light);

struct IndicatorLook {
    std::string_view glyph;  // UTF-8
    Rgba color;
};

// A status indicator's look for a level; unknown levels give "·" in grey. The colours
// are readable on the cards of the scheme.
IndicatorLook indicatorLook(statusLevel level, kv::ColorScheme scheme = kv::ColorScheme::light);

// The catalog key of the banner message for a level shown by the banner.
std::string_view bannerMessageKey(statusLevel level);

// The 80 ms pulse of the indicators: every tick advances the phase by 0.12 radians and
// gives the glyph alpha 207 + 48 × sin(phase), truncated, within 159..255.
class PulsePhase {
  public:
    static constexpr int kTickMillis = 80;
    int nextAlpha();

  private:
    double phase_ = 0;
};

}  // namespace kv::diagnostics_panel
