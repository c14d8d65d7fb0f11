/*
 * Decodes the embedded style sheets, joins them for the scheme and sets the result on the
 * application.
 */
#include "ui/style_sheet.h"

#include <cstddef>

#include "ui/window_theme.h"

namespace kv::ui {

extern const unsigned char styleSheetData[];
extern const std::size_t styleSheetDataSize;
extern const unsigned char darkStyleSheetData[];
extern const std::size_t darkStyleSheetDataSize;

namespace {

QString text(const unsigned char* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace

QString applicationStyleSheet(kv::ColorScheme scheme) {
    QString sheet = text(styleSheetData, styleSheetDataSize);
    if (scheme == kv::ColorScheme::dark) {
        // The dark rules come last because, between equally specific rules, Qt applies the later
        // one.
        sheet += '\n' + text(darkStyleSheetData, darkStyleSheetDataSize);
    }
    return sheet;
}

void applyApplicationStyleSheet(QApplication& app) {
    const QString sheet = applicationStyleSheet(schemeOf(QApplication::palette()));
    // Setting a sheet restyles existing widgets, so an identical one is skipped.
    if (app.styleSheet() != sheet) {
        app.setStyleSheet(sheet);
    }
}

}  // namespace kv::ui
