/*
 * Decodes the embedded ICO bytes into one icon on the first call of AppIcon and returns that same
 * icon afterwards. The first call needs the application object, because the images become pixmaps.
 */
#include "ui/icon_resource.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

namespace kv::ui {

extern const unsigned char iconData[];
extern const std::size_t iconDataSize;

std::span<const unsigned char> appIconBytes() {
    return {iconData, iconDataSize};
}

QIcon AppIcon() {
    static const QIcon icon = [] {
        QIcon result;
        // Refers to the bytes without copying them, which works because iconData lasts as long as
        // the program.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(iconData),
                                                   static_cast<qsizetype>(iconDataSize));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        // Each image of the ICO file becomes one size of the icon.
        for (int i = 0; i < reader.imageCount(); ++i) {
            reader.jumpToImage(i);
            QImage image = reader.read();
            // An image that cannot be decoded is left out; the others still make up the icon.
            if (!image.isNull()) {
                result.addPixmap(QPixmap::fromImage(image));
            }
        }
        return result;
    }();
    return icon;
}

}  // namespace kv::ui
