#pragma once
// The small pieces every card and window is built from: text into Qt, a bold caption, a
// horizontal line, and emptying a layout that is filled again.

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

// A horizontal line named `objectName`, drawn with `shadow`.
QFrame* newLine(const char* objectName, QFrame::Shadow shadow);

// Removes every item of `layout` and deletes it with its widget.
void clearLayout(QLayout* layout);

}  // namespace kv::ui
