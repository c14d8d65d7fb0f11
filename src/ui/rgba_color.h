#pragma once
// The panel's Qt-free colours as Qt colours.

#include <QColor>

#include "diagnostics_panel/status_level.h"

namespace kv::ui {

inline QColor toQColor(const kv::diagnostics_panel::Rgba& c) {
    return QColor(c.r, c.g, c.b, c.a);
}

}  // namespace kv::ui
