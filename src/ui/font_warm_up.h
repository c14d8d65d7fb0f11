#pragma once
// The toolkit loads its font database (and with it the system's font configuration) the
// first time a widget needs a font, which on a cold start takes as long as starting the
// toolkit itself. Doing that on a background thread while the UI thread builds the main
// window takes it off the way to the visible window.

namespace kv::ui {

// Starts filling the font database and loading the main window's fonts (plain, bold,
// monospace) on a background thread; returns at once. Needs the application object.
void beginFontWarmUp();

}  // namespace kv::ui
