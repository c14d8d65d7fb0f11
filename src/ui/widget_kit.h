#pragma once
// The small pieces every card and window is built from: text into Qt, a bold caption, a
// line of selectable text, a horizontal line, and emptying a layout that is filled again.

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QString>
#include <string_view>

namespace kv::ui {

// UTF-8 text as a QString.
QString toQString(std::string_view text);

// A bold label named `objectName` that shows `text` as plain text, leading-aligned; its
// font grows by `sizeFactor` when that is not 1.
QLabel* newBoldLabel(const QString& text, const char* objectName, double sizeFactor = 1.0);

// A label named `objectName` that shows `text` as plain text, wraps, and lets the mouse
// select it (a phone number, a notice to copy from).
QLabel* newTextLine(std::string_view text, const char* objectName);

// A horizontal line named `objectName`, drawn with `shadow`.
QFrame* newLine(const char* objectName, QFrame::Shadow shadow);

// Gives `value` the row's caption as the description screen readers say after the
// value's own text ("Hostname:" gives "Hostname").
void describeByCaption(QWidget* value, std::string_view caption);

// Removes every item of `layout` and deletes it with its widget.
void clearLayout(QLayout* layout);

}  // namespace kv::ui
