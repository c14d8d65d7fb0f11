#pragma once
// The catalog language of a window, kept on the window itself: the builders that get
// only the window (the copy buttons) speak the language of the window they live in.

#include <QWidget>
#include <string>

namespace kv::ui {

void setWindowLanguage(QWidget& window, const std::string& lang);

// The language set on `window`; "en" when none was set or there is no window.
std::string windowLanguage(const QWidget* window);

}  // namespace kv::ui
