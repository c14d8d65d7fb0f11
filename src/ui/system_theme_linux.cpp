#include "ui/system_theme.h"

#include <QGuiApplication>

#include "ui/window_theme.h"

namespace kv::ui {

bool systemPrefersDark() {
    // Desktops that have a dark setting hand it to Qt as the platform theme's palette.
    return schemeOf(QGuiApplication::palette()) == kv::ColorScheme::dark;
}

}  // namespace kv::ui
