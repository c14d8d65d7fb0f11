#pragma once
// Whether the system asks applications for dark windows.

namespace kv::ui {

// Windows: the personalisation setting "apps use the light theme" turned off. Linux: the
// palette the desktop's platform theme gave the application is a dark one. Needs the
// QApplication.
bool systemPrefersDark();

}  // namespace kv::ui
