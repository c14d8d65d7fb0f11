#pragma once
// Using a window without a mouse: the Tab order, Enter on a button, Ctrl+C on a row's copy
// button, Escape on a window that can go.

#include <QWidget>

namespace kv::ui {

// Orders the Tab chain of the controls under `root` as they are laid out: depth first in
// the order each widget's children were added, so that the cards come top to bottom and
// the left pane before the right. Call again when controls are added later.
void orderTabChain(QWidget* root);

// In `window`: Enter and Return press the focused button (Space does so already), and
// Ctrl+C on a focused copy button copies its row, as a tap does.
void addKeyboardActions(QWidget* window);

// Escape closes `window`.
void closeOnEscape(QWidget* window);

}  // namespace kv::ui
