#include "ui/theme_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

namespace kv::ui {

namespace {

constexpr int kIconSize = 32;

QPixmap blankPixmap() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon drawnCopyIcon() {
    QPixmap pixmap = blankPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QPalette().color(QPalette::WindowText), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 4, 15, 18), 2, 2);
    p.setBrush(QPalette().color(QPalette::Window));
    p.drawRoundedRect(QRectF(11, 10, 15, 18), 2, 2);
    return QIcon(pixmap);
}

QIcon drawnConfirmIcon() {
    QPixmap pixmap = blankPixmap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(6, 17);
    tick.lineTo(13, 24);
    tick.lineTo(26, 8);
    p.drawPath(tick);
    return QIcon(pixmap);
}

}  // namespace

QIcon copyIcon() {
    static const QIcon icon = QIcon::fromTheme("edit-copy", drawnCopyIcon());
    return icon;
}

QIcon confirmIcon() {
    static const QIcon icon = QIcon::fromTheme("dialog-ok", drawnConfirmIcon());
    return icon;
}

QIcon refreshIcon() {
    return QIcon::fromTheme("view-refresh",
                            QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
}

}  // namespace kv::ui
