#pragma once
// Reading a widget's rendering: the colour under most of an area, and how far the drawn
// ink stands out from it.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include "common/contrast.h"

namespace kv::ui::testing {

inline kv::Rgb8 rgb8(QRgb c) {
    return {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
            static_cast<std::uint8_t>(qBlue(c))};
}

inline kv::Rgb8 rgb8(const QColor& c) {
    return rgb8(c.rgb());
}

// The colour that covers most of `area` of `image` (the background under a text).
inline QRgb dominantColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

// The strongest contrast of any pixel of `area` with `background`: the ink of a text
// drawn there (its letters' cores are drawn in the text's full colour).
inline double strongestInk(const QImage& image, const QRect& area, QRgb background) {
    double strongest = 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            strongest =
                std::max(strongest, kv::contrastRatio(rgb8(image.pixel(x, y)), rgb8(background)));
        }
    }
    return strongest;
}

}  // namespace kv::ui::testing
