/*
 * Checks the panel's colours, glyphs, pulse and banner level without drawing anything. The look
 * tests compare bannerLook and indicatorLook with a fixed table and then measure the contrast of
 * the same colours, so changing a colour means updating the table and still passing the contrast
 * limit. PulsePhase and PanelStatus carry state from call to call: the pulse advances with each
 * nextAlpha, and the status keeps the last ping and DNS levels it was given and combines them when
 * asked for the banner.
 */
#include "diagnostics_panel/status_level.h"

#include <gtest/gtest.h>

#include "common/contrast.h"
#include "diagnostics_panel/panel_status.h"

namespace kv::diagnostics_panel {
namespace {

// Turns a level into a plain number for the failure messages, which name the case that went wrong.
int number(statusLevel level) {
    return static_cast<int>(level);
}

TEST(StatusLooksTest, BannerAndIndicatorByLevelInEachScheme) {
    using kv::ColorScheme;
    // Four levels in two schemes. Banner and indicator have separate glyphs and colours because
    // they differ for some levels: yellow is "⚠" on the banner but "~" as an indicator, and
    // unknown is "…" against "·". The message key depends on the level alone, so it repeats in
    // both schemes.
    const struct {
        ColorScheme scheme;
        statusLevel level;
        Rgba background;
        const char* bannerGlyph;
        Rgba bannerGlyphColor;
        const char* indicatorGlyph;
        Rgba indicatorColor;
        const char* messageKey;
    } cases[] = {
        {ColorScheme::light,
         statusGreen,
         {220, 252, 231, 255},
         "✓",
         {21, 128, 61, 255},
         "✓",
         {21, 128, 61, 255},
         "diag_status_green"},
        {ColorScheme::light,
         statusYellow,
         {254, 249, 195, 255},
         "⚠",
         {133, 77, 14, 255},
         "~",
         {161, 98, 7, 255},
         "diag_status_yellow"},
        {ColorScheme::light,
         statusRed,
         {254, 226, 226, 255},
         "✕",
         {185, 28, 28, 255},
         "✕",
         {220, 38, 38, 255},
         "diag_status_red"},
        {ColorScheme::light,
         statusUnknown,
         {229, 231, 235, 255},
         "…",
         {75, 85, 99, 255},
         "·",
         {107, 114, 128, 255},
         "diag_status_collecting"},
        {ColorScheme::dark,
         statusGreen,
         {20, 83, 45, 255},
         "✓",
         {134, 239, 172, 255},
         "✓",
         {74, 222, 128, 255},
         "diag_status_green"},
        {ColorScheme::dark,
         statusYellow,
         {113, 63, 18, 255},
         "⚠",
         {253, 230, 138, 255},
         "~",
         {250, 204, 21, 255},
         "diag_status_yellow"},
        {ColorScheme::dark,
         statusRed,
         {127, 29, 29, 255},
         "✕",
         {254, 202, 202, 255},
         "✕",
         {248, 113, 113, 255},
         "diag_status_red"},
        {ColorScheme::dark,
         statusUnknown,
         {55, 65, 81, 255},
         "…",
         {209, 213, 219, 255},
         "·",
         {156, 163, 175, 255},
         "diag_status_collecting"},
    };
    for (const auto& c : cases) {
        // Kept as an int so that the messages print 0 or 1.
        const int dark = c.scheme == ColorScheme::dark;
        const BannerLook banner = bannerLook(c.level, c.scheme);
        EXPECT_EQ(banner.background, c.background) << number(c.level) << " dark " << dark;
        EXPECT_EQ(banner.glyph, c.bannerGlyph) << number(c.level) << " dark " << dark;
        EXPECT_EQ(banner.glyphColor, c.bannerGlyphColor) << number(c.level) << " dark " << dark;
        const IndicatorLook indicator = indicatorLook(c.level, c.scheme);
        EXPECT_EQ(indicator.glyph, c.indicatorGlyph) << number(c.level) << " dark " << dark;
        EXPECT_EQ(indicator.color, c.indicatorColor) << number(c.level) << " dark " << dark;
        EXPECT_EQ(bannerMessageKey(c.level), c.messageKey) << number(c.level);
    }
    // Without a scheme: the light one.
    EXPECT_EQ(bannerLook(statusRed).background, (Rgba{254, 226, 226, 255}));
    // Ties the named constant to the table: colorGreen has to equal the light scheme's indicator
    // green, {21, 128, 61, 255}.
    EXPECT_EQ(indicatorLook(statusGreen).color, colorGreen);
}

// Every glyph readable on what it is drawn on: the banner's glyph on the banner, an
// indicator's on the scheme's card (white, or #1F2937 in the dark scheme).
TEST(StatusLooksTest, GlyphsReadableOnTheirBackgroundInBothSchemes) {
    const struct {
        kv::ColorScheme scheme;
        kv::Rgb8 card;
    } schemes[] = {{kv::ColorScheme::light, {255, 255, 255}},
                   {kv::ColorScheme::dark, {31, 41, 55}}};
    // Drops the alpha value, as the contrast is worked out for opaque colours; the table above has
    // 255 throughout.
    auto rgb = [](Rgba c) { return kv::Rgb8{c.r, c.g, c.b}; };
    for (const auto& s : schemes) {
        // The banner glyph is measured against a background that changes with the level, the
        // indicator against one card per scheme. A new colour can thus pass in one place and fail
        // in the other.
        for (statusLevel level : {statusGreen, statusYellow, statusRed, statusUnknown}) {
            const BannerLook banner = bannerLook(level, s.scheme);
            EXPECT_GE(kv::contrastRatio(rgb(banner.glyphColor), rgb(banner.background)),
                      kv::kMinimumTextContrast)
                << "banner " << number(level);
            const IndicatorLook indicator = indicatorLook(level, s.scheme);
            EXPECT_GE(kv::contrastRatio(rgb(indicator.color), s.card), kv::kMinimumTextContrast)
                << "indicator " << number(level);
        }
    }
}

// The first call already returns a moved value and not the middle, 207. The three values fit steps
// of about 0.12 radians with the fraction cut off: 212.7, 218.4 and 223.9 become 212, 218 and 223.
TEST(PulsePhaseTest, StartsAt212AndStaysWithinRangeOverLongRuns) {
    PulsePhase pulse;
    EXPECT_EQ(pulse.nextAlpha(), 212);
    EXPECT_EQ(pulse.nextAlpha(), 218);
    EXPECT_EQ(pulse.nextAlpha(), 223);
    // Started at the opposite ends so that the first value replaces both.
    int low = 255, high = 0;
    for (int i = 0; i < 200000; ++i) {  // about four and a half hours of ticks
        const int alpha = pulse.nextAlpha();
        low = std::min(low, alpha);
        high = std::max(high, alpha);
    }
    // The lowest value is 207 - 48 = 159. At the top the fraction is cut off, so 254.99 gives 254;
    // rounding would give 255 and fail the next line.
    EXPECT_EQ(low, 159);
    EXPECT_EQ(high, 254) << "207 + 48 × sin never reaches 255 exactly";
}

TEST(PanelStatusTest, GreyUntilBothReportedThenTheWorseLevel) {
    // The levels count only where the matching flag is true; in the first three cases they are
    // mere fillers. The mixed cases put the worse level once on the ping side and once on the DNS
    // side, so neither source can win by position.
    const struct {
        bool ping, dns;
        statusLevel pingLevel, dnsLevel, banner;
    } cases[] = {
        {false, false, statusGreen, statusGreen, statusUnknown},
        {true, false, statusGreen, statusGreen,
         statusUnknown},  // pings in, DNS check still running
        {false, true, statusGreen, statusGreen, statusUnknown},
        {true, true, statusGreen, statusGreen, statusGreen},
        {true, true, statusGreen, statusYellow, statusYellow},
        {true, true, statusRed, statusGreen, statusRed},
        {true, true, statusYellow, statusRed, statusRed},
        {true, true, statusYellow, statusYellow, statusYellow},
    };
    for (const auto& c : cases) {
        // A new status per case, since a level reported once stays reported.
        PanelStatus status;
        if (c.ping) {
            status.pingShown(c.pingLevel);
        }
        if (c.dns) {
            status.dnsShown(c.dnsLevel);
        }
        EXPECT_EQ(status.bannerLevel(), c.banner)
            << c.ping << c.dns << " ping " << number(c.pingLevel) << " dns " << number(c.dnsLevel);
    }
}

// DNS is reported once and keeps counting while ping levels replace one another. If the status
// kept the worst ping level ever seen, the banner would stay red after the second cycle.
TEST(PanelStatusTest, LaterPingCyclesMoveTheBannerBothWays) {
    PanelStatus status;
    status.dnsShown(statusGreen);
    status.pingShown(statusRed);
    EXPECT_EQ(status.bannerLevel(), statusRed);
    status.pingShown(statusGreen);
    EXPECT_EQ(status.bannerLevel(), statusGreen);
    status.pingShown(statusYellow);
    EXPECT_EQ(status.bannerLevel(), statusYellow);
}

}  // namespace
}  // namespace kv::diagnostics_panel
