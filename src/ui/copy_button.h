#pragma once
// The copy-to-clipboard button and the caption–value–copy row used by every panel.

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

namespace kv::ui {

// How long the confirm icon stays after a tap.
inline constexpr int kConfirmIconMillis = 1000;

// A text-less button with the copy icon. Each tap puts getText() — called at the moment
// of the tap — on the clipboard, shows the confirm icon and switches back to the copy
// icon one second later. `w` is the window whose clipboard is used; its language
// (window_language.h) gives the button's tooltip and the name screen readers say, made
// from `caption`, the caption of the row the button copies ("Copy Hostname").
QPushButton* newCopyButton(std::function<std::string()> getText, QWidget* w,
                           const std::string& caption);

// A row: caption label with the copy button at its end, and under them the value label
// (monospace when `mono`) across the row's whole width. The caption describes the value
// to screen readers.
QWidget* infoRow(const std::string& key, const std::string& value, bool mono, QWidget* w);

}  // namespace kv::ui
