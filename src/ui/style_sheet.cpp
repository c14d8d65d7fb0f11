#include "ui/style_sheet.h"

#include <cstddef>

namespace kv::ui {

extern const unsigned char styleSheetData[];
extern const std::size_t styleSheetDataSize;

QString applicationStyleSheet() {
    return QString::fromUtf8(reinterpret_cast<const char*>(styleSheetData),
                             static_cast<qsizetype>(styleSheetDataSize));
}

void applyApplicationStyleSheet(QApplication& app) {
    const QString sheet = applicationStyleSheet();
    if (app.styleSheet() != sheet) {
        app.setStyleSheet(sheet);
    }
}

}  // namespace kv::ui
