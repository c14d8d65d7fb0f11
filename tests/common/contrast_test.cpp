/*
 * Checks the colour arithmetic against worked values: luminance, the contrast ratio built on it,
 * and the mixing of a translucent colour with its background. The last two tests cover the choice
 * of scheme, once from a pair of colours and once from a setting with the system's preference as
 * the fallback. Luminance and ratio are compared with a tolerance, mixed colours exactly.
 */
#include "common/contrast.h"

#include <gtest/gtest.h>

#include "common/color_scheme.h"

namespace kv {
namespace {

constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kBlack{0, 0, 0};

// The three weights add up to 1, so a grey has the luminance of its single channel. For 128 that
// is ((128 / 255 + 0.055) / 1.055) to the power 2.4, about 0.21586.
TEST(ContrastTest, LuminanceWeighsTheChannelsAsTheEye) {
    const struct {
        Rgb8 colour;
        double luminance;
    } cases[] = {
        {kBlack, 0.0},
        {kWhite, 1.0},
        {{255, 0, 0}, 0.2126},
        {{0, 255, 0}, 0.7152},
        {{0, 0, 255}, 0.0722},
        // Below the knee of the sRGB curve the channel is linear: 10 / 255 / 12.92.
        {{10, 10, 10}, 10 / 255.0 / 12.92},
        {{128, 128, 128}, 0.2158605},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(relativeLuminance(c.colour), c.luminance, 1e-6)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }
}

// The ratio is (lighter + 0.05) / (darker + 0.05): white and black give 1.05 / 0.05 = 21, and
// equal colours give 1. The two neighbouring greys hold the limit between about 4.48 and 4.54.
TEST(ContrastTest, RatioOfKnownPairsAndTheReadableLimit) {
    const struct {
        Rgb8 a, b;
        double ratio;
        bool readable;
    } cases[] = {
        {kBlack, kWhite, 21.0, true},
        {kWhite, kBlack, 21.0, true},  // the order does not matter
        {kWhite, kWhite, 1.0, false},
        // The lightest grey that is still readable on white, and the next one up.
        {{0x76, 0x76, 0x76}, kWhite, 4.54, true},
        {{0x77, 0x77, 0x77}, kWhite, 4.48, false},
        {{0x11, 0x18, 0x27}, {0xFF, 0xFF, 0xFF}, 17.74, true},
        {{0xF9, 0xFA, 0xFB}, {0x1F, 0x29, 0x37}, 14.05, true},
    };
    for (const auto& c : cases) {
        const double ratio = contrastRatio(c.a, c.b);
        // The expected ratios are rounded to two decimals, hence the wide tolerance.
        EXPECT_NEAR(ratio, c.ratio, 0.01);
        EXPECT_EQ(ratio >= kMinimumTextContrast, c.readable) << ratio;
    }
}

// Each channel is (colour * alpha + background * (255 - alpha)) / 255, rounded to the nearest
// whole number. Red 22 at 159 over white is (3498 + 24480) / 255 = 109.7, so 110.
TEST(ContrastTest, OverMixesByOpacity) {
    const struct {
        Rgb8 colour;
        int alpha;
        Rgb8 background;
        Rgb8 seen;
    } cases[] = {
        {{200, 100, 0}, 255, kWhite, {200, 100, 0}},
        {{200, 100, 0}, 0, kWhite, kWhite},
        {kBlack, 128, kWhite, {127, 127, 127}},
        {{22, 163, 74}, 159, kWhite, {110, 198, 142}},
        // Out of range opacities are held to 0..255.
        {kBlack, 300, kWhite, kBlack},
        {kBlack, -5, kWhite, kWhite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(over(c.colour, c.alpha, c.background), c.seen) << c.alpha;
    }
}

TEST(ContrastTest, DarkSchemeIsLightTextOnADarkerGround) {
    // The window's colour comes first and the text's second; swapping them turns the answer round.
    EXPECT_FALSE(isDarkScheme(kWhite, kBlack));
    EXPECT_TRUE(isDarkScheme({0x1F, 0x29, 0x37}, {0xF9, 0xFA, 0xFB}));
    EXPECT_TRUE(isDarkScheme({0x35, 0x35, 0x35}, kWhite));
    EXPECT_FALSE(isDarkScheme({0xEF, 0xEF, 0xEF}, {0x10, 0x10, 0x10}));
}

// Case and surrounding blanks do not matter, but the whole word has to match: "darkest" is not
// "dark". In the rows with an empty, "system" or unrecognised setting, the result simply follows
// systemIsDark, which is why "night" gives dark here.
TEST(ColorSchemeTest, SettingNamesTheSchemeElseTheSystemsApplies) {
    const struct {
        const char* setting;
        bool systemIsDark;
        ColorScheme chosen;
    } cases[] = {
        {"", false, ColorScheme::light},       {"", true, ColorScheme::dark},
        {"dark", false, ColorScheme::dark},    {"DARK", false, ColorScheme::dark},
        {" Dark ", false, ColorScheme::dark},  {"light", true, ColorScheme::light},
        {"Light", true, ColorScheme::light},   {"system", true, ColorScheme::dark},
        {"system", false, ColorScheme::light}, {"darkest", false, ColorScheme::light},
        {"night", true, ColorScheme::dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseColorScheme(c.setting, c.systemIsDark), c.chosen)
            << "'" << c.setting << "' system dark " << c.systemIsDark;
    }
}

}  // namespace
}  // namespace kv
