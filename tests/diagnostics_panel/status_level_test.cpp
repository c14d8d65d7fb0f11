#include "diagnostics_panel/status_level.h"

#include <gtest/gtest.h>

#include "diagnostics_panel/panel_status.h"

namespace kv::diagnostics_panel {
namespace {

int number(statusLevel level) {
    return static_cast<int>(level);
}

TEST(StatusLooksTest, BannerAndIndicatorByLevel) {
    const struct {
        statusLevel level;
        Rgba background;
        const char* bannerGlyph;
        Rgba bannerGlyphColor;
        const char* indicatorGlyph;
        Rgba indicatorColor;
        const char* messageKey;
    } cases[] = {
        {statusGreen,
         {220, 252, 231, 255},
         "✓",
         {22, 163, 74, 255},
         "✓",
         {22, 163, 74, 255},
         "diag_status_green"},
        {statusYellow,
         {254, 249, 195, 255},
         "⚠",
         {161, 98, 7, 255},
         "~",
         {202, 138, 4, 255},
         "diag_status_yellow"},
        {statusRed,
         {254, 226, 226, 255},
         "✕",
         {185, 28, 28, 255},
         "✕",
         {220, 38, 38, 255},
         "diag_status_red"},
        {statusUnknown,
         {229, 231, 235, 255},
         "…",
         {107, 114, 128, 255},
         "·",
         {156, 163, 175, 255},
         "diag_status_collecting"},
    };
    for (const auto& c : cases) {
        const BannerLook banner = bannerLook(c.level);
        EXPECT_EQ(banner.background, c.background) << number(c.level);
        EXPECT_EQ(banner.glyph, c.bannerGlyph) << number(c.level);
        EXPECT_EQ(banner.glyphColor, c.bannerGlyphColor) << number(c.level);
        const IndicatorLook indicator = indicatorLook(c.level);
        EXPECT_EQ(indicator.glyph, c.indicatorGlyph) << number(c.level);
        EXPECT_EQ(indicator.color, c.indicatorColor) << number(c.level);
        EXPECT_EQ(bannerMessageKey(c.level), c.messageKey) << number(c.level);
    }
}

TEST(PulsePhaseTest, StartsAt212AndStaysWithinRangeOverLongRuns) {
    PulsePhase pulse;
    EXPECT_EQ(pulse.nextAlpha(), 212);
    EXPECT_EQ(pulse.nextAlpha(), 218);
    EXPECT_EQ(pulse.nextAlpha(), 223);
    int low = 255, high = 0;
    for (int i = 0; i < 200000; ++i) {  // about four and a half hours of ticks
        const int alpha = pulse.nextAlpha();
        low = std::min(low, alpha);
        high = std::max(high, alpha);
    }
    EXPECT_EQ(low, 159);
    EXPECT_EQ(high, 254) << "207 + 48 × sin never reaches 255 exactly";
}

TEST(PanelStatusTest, GreyUntilBothReportedThenTheWorseLevel) {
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
