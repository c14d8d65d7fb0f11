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
// icon one second later. `w` is the window whose clipboard is used.
QPushButton* newCopyButton(std::function<std::string()> getText, QWidget* w);

// A row: caption label with the copy button at its end, and under them the value label
// (monospace when `mono`) across the row's whole width.
QWidget* infoRow(const std::string& key, const std::string& value, bool mono, QWidget* w);

}  // namespace kv::ui
