#pragma once
// Text one pixel in from its label's edges. At a fractional scale (150 %) a widget's edge
// falls inside a device pixel; a glyph that starts right on the edge was drawn from the
// pixel before it (Qt places glyphs of the Windows GDI engine on whole pixels, and under
// Wine they come unsmoothed) and lost its first column to the widget's clip: the stem of
// an "H", the left half of an "M".

#include <QLabel>

namespace kv::ui {

inline constexpr int kTextInset = 1;

// Keeps the text of `label` kTextInset pixels in from the edge it is aligned to; returns
// the label.
inline QLabel* insetText(QLabel* label) {
    label->setIndent(kTextInset);
    return label;
}

}  // namespace kv::ui
