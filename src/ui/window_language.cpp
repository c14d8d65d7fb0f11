/*
 * Keeps the language as a dynamic property that goes away with its window; an invalid QVariant
 * means none was set and reads as "en", while an empty string that was set comes back empty.
 */
#include "ui/window_language.h"

#include <QVariant>

namespace kv::ui {

namespace {

constexpr const char* kProperty = "kelvoraLanguage";

}  // namespace

void setWindowLanguage(QWidget& window, const std::string& lang) {
    window.setProperty(kProperty, QString::fromStdString(lang));
}

std::string windowLanguage(const QWidget* window) {
    if (window == nullptr) {
        return "en";
    }
    const QVariant value = window->property(kProperty);
    return value.isValid() ? value.toString().toStdString() : std::string("en");
}

}  // namespace kv::ui
