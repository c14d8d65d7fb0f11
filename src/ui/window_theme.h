#pragma once
// The windows' colour scheme: light (the platform's own style and palette) or dark (the
// Fusion style with a dark palette, on every platform). The application palette is the
// one switch: the style sheet, the banner and the indicators take their scheme from it.

#include <QApplication>
#include <QPalette>

#include "common/color_scheme.h"

namespace kv::ui {

// Dark when the palette's window text is lighter than its window.
kv::ColorScheme schemeOf(const QPalette& palette);

// The dark scheme's palette for the Fusion style.
QPalette darkPalette();

// The scheme for this start: KELVORA_THEME ("light", "dark"), else the system's.
kv::ColorScheme startupColorScheme();

// Sets the scheme's style and palette on the application (light puts back the style and
// palette it had before the first call). Before the windows are built.
void applyColorScheme(QApplication& app, kv::ColorScheme scheme);

}  // namespace kv::ui
