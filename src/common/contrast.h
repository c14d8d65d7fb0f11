#pragma once
// How well text stands out from its background: the relative luminance of sRGB colours and
// the contrast ratio of two of them, 1 (the same) to 21 (black on white). Text is
// readable from 4.5:1, the ratio accessibility guidelines ask of normal text.

#include <cstdint>

namespace kv {

// An opaque 8-bit sRGB colour.
struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

inline constexpr double kMinimumTextContrast = 4.5;

// 0 for black to 1 for white, as the eye weighs the three channels.
double relativeLuminance(Rgb8 colour);

// (lighter + 0.05) / (darker + 0.05) of the two luminances; the order does not matter.
double contrastRatio(Rgb8 a, Rgb8 b);

// `colour` drawn with opacity `alpha` (0 to 255) over `background`.
Rgb8 over(Rgb8 colour, int alpha, Rgb8 background);

// Whether text of colour `text` on `background` makes a dark scheme: light text on a
// darker ground.
bool isDarkScheme(Rgb8 background, Rgb8 text);

}  // namespace kv
