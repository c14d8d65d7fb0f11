#pragma once
// The copy and confirm icons: the desktop theme's icons when it has them, else drawn ones.

#include <QIcon>

namespace kv::ui {

QIcon copyIcon();
QIcon confirmIcon();

}  // namespace kv::ui
