#pragma once
// The application style sheet (kelvora.qss, held in the executable).

#include <QApplication>
#include <QString>

namespace kv::ui {

// The text of kelvora.qss.
QString applicationStyleSheet();

// Sets the style sheet on the application once; later calls change nothing.
void applyApplicationStyleSheet(QApplication& app);

}  // namespace kv::ui
