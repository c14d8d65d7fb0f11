#pragma once
// The application style sheet (kelvora.qss, and for the dark scheme kelvora_dark.qss after
// it; both held in the executable).

#include <QApplication>
#include <QString>

#include "common/color_scheme.h"

namespace kv::ui {

// The text of kelvora.qss; for the dark scheme followed by kelvora_dark.qss.
QString applicationStyleSheet(kv::ColorScheme scheme = kv::ColorScheme::light);

// Sets the style sheet of the application palette's scheme once; later calls change
// nothing.
void applyApplicationStyleSheet(QApplication& app);

}  // namespace kv::ui
