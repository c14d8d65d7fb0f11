/*
 * Undoes the sRGB curve per channel, weighs the results into a luminance and compares luminances;
 * over() instead blends the stored channel values directly.
 */
#include "common/contrast.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// An sRGB channel (0 to 255) as linear light (0 to 1).
double linear(std::uint8_t channel) {
    const double s = channel / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

std::uint8_t mix(std::uint8_t top, std::uint8_t bottom, int alpha) {
    // Adding 127 rounds to the nearest value: 200 over 0 at alpha 2 gives (400 + 127) / 255 = 2,
    // not 1.
    return static_cast<std::uint8_t>((top * alpha + bottom * (255 - alpha) + 127) / 255);
}

}  // namespace

double relativeLuminance(Rgb8 colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(Rgb8 a, Rgb8 b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb8 over(Rgb8 colour, int alpha, Rgb8 background) {
    // Outside 0 to 255 one of mix()'s two weights would turn negative.
    alpha = std::clamp(alpha, 0, 255);
    return {mix(colour.r, background.r, alpha), mix(colour.g, background.g, alpha),
            mix(colour.b, background.b, alpha)};
}

bool isDarkScheme(Rgb8 background, Rgb8 text) {
    return relativeLuminance(text) > relativeLuminance(background);
}

}  // namespace kv
