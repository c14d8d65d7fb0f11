// What screen readers say for the banner's glyph and the ping rows' indicators.

#include <string_view>

#include <gtest/gtest.h>

#include "diagnostics_panel/accessible_status.h"

namespace kv::diagnostics_panel {
namespace {

// The spoken name is the target, a colon, the translated word for the level, a comma and the
// value: "Google", green and "23 ms" give "Google: good, 23 ms". Target and value arrive already
// worded for the language, so only the level word is translated here, as "no response" and "bez
// odezvy" show.
TEST(AccessibleStatusTest, IndicatorSaysTargetLevelAndValue) {
    const struct {
        std::string_view lang, target;
        statusLevel level;
        std::string_view value, name;
    } cases[] = {
        {"en", "Google", statusGreen, "23 ms", "Google: good, 23 ms"},
        {"cs", "Google", statusGreen, "23 ms", "Google: v pořádku, 23 ms"},
        {"en", "Cloudflare", statusYellow, "80 ms", "Cloudflare: fair, 80 ms"},
        {"cs", "Cloudflare", statusYellow, "80 ms", "Cloudflare: zvýšená odezva, 80 ms"},
        {"en", "Microsoft", statusRed, "no response", "Microsoft: poor, no response"},
        {"cs", "Microsoft", statusRed, "bez odezvy", "Microsoft: problém, bez odezvy"},
        {"en", "Gateway (10.20.0.1)", statusUnknown, "…", "Gateway (10.20.0.1): waiting, …"},
        {"cs", "Brána", statusUnknown, "…", "Brána: čeká se, …"},
        // A level outside the known ones is not yet known.
        {"en", "Google", static_cast<statusLevel>(7), "…", "Google: waiting, …"},
        // Percent signs in the values are kept as they are.
        {"en", "100% host", statusGreen, "5 ms", "100% host: good, 5 ms"},
    };
    for (const auto& c : cases) {
        // The failure message adds language and target, since the table repeats the same target in
        // both languages.
        EXPECT_EQ(indicatorName(c.target, c.level, c.value, c.lang), c.name)
            << c.lang << " " << c.target;
    }
}

// The banner has no target or value, so its name is a translated "Status" caption followed by the
// level word. The words match those of the ping row indicators, for example "fair" for yellow and
// "waiting" for unknown; changing one in the catalog has to keep both tables in step.
TEST(AccessibleStatusTest, BannerGlyphSaysTheLevel) {
    const struct {
        std::string_view lang;
        statusLevel level;
        std::string_view name;
    } cases[] = {
        {"en", statusGreen, "Status: good"},    {"cs", statusGreen, "Stav: v pořádku"},
        {"en", statusYellow, "Status: fair"},   {"en", statusRed, "Status: poor"},
        {"cs", statusRed, "Stav: problém"},     {"en", statusUnknown, "Status: waiting"},
        {"cs", statusUnknown, "Stav: čeká se"},
    };
    for (const auto& c : cases) {
        // The level is cast to a number so that a failure message shows which case broke.
        EXPECT_EQ(statusGlyphName(c.level, c.lang), c.name)
            << c.lang << " " << static_cast<int>(c.level);
    }
}

}  // namespace
}  // namespace kv::diagnostics_panel
