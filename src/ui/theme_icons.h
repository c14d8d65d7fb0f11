#pragma once
// The copy, confirm and refresh icons: the desktop theme's icons when it has them, else
// drawn ones (copy, confirm; drawn at the size and scale asked for, in the palette's
// colours) or the style's own (refresh).

#include <QIcon>

namespace kv::ui {

QIcon copyIcon();
QIcon confirmIcon();
QIcon refreshIcon();

}  // namespace kv::ui
