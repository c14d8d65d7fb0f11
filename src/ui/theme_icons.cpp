#include "ui/theme_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QRectF>
#include <QStyle>
#include <algorithm>
#include <optional>

namespace kv::ui {

namespace {

// The drawn icons are laid out on a grid of 32 units and drawn at the size asked for, in
// device pixels: sharp at any scale, never a small picture stretched.
constexpr qreal kGrid = 32;

void drawCopy(QPainter& p) {
    p.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 4, 15, 18), 2, 2);
    p.setBrush(QApplication::palette().color(QPalette::Window));
    p.drawRoundedRect(QRectF(11, 10, 15, 18), 2, 2);
}

void drawConfirm(QPainter& p) {
    p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(6, 17);
    tick.lineTo(13, 24);
    tick.lineTo(26, 8);
    p.drawPath(tick);
}

class DrawnIconEngine : public QIconEngine {
  public:
    explicit DrawnIconEngine(void (*draw)(QPainter&)) : draw_(draw) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
               QIcon::State /*state*/) override {
        const qreal side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side / kGrid, side / kGrid);
        draw_(*painter);
        painter->restore();
    }
    // `size` is in device pixels: the picture is drawn at that resolution.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return size;
    }
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_); }
    QString key() const override { return QStringLiteral("KelvoraDrawnIcon"); }

  private:
    void (*draw_)(QPainter&);
};

QIcon drawnCopyIcon() {
    return QIcon(new DrawnIconEngine(drawCopy));
}

QIcon drawnConfirmIcon() {
    return QIcon(new DrawnIconEngine(drawConfirm));
}

// An icon that looks the theme's icon up the first time it is drawn. The first look-up
// reads the icon theme's index files, which would otherwise hold up the start of the
// window by tens of milliseconds before anything is drawn.
class ThemeIconEngine : public QIconEngine {
  public:
    ThemeIconEngine(QString name, QIcon (*fallback)())
        : name_(std::move(name)), fallback_(fallback) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // `size` is in device pixels: the theme's picture for that many pixels, or the drawn
    // one at that resolution.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new ThemeIconEngine(name_, fallback_); }
    QString key() const override { return QStringLiteral("KelvoraThemeIcon"); }
    QString iconName() override { return name_; }
    bool isNull() override { return false; }

  private:
    const QIcon& icon() {
        if (!resolved_) {
            resolved_ = QIcon::fromTheme(name_, fallback_());
        }
        return *resolved_;
    }

    QString name_;
    QIcon (*fallback_)();
    std::optional<QIcon> resolved_;
};

}  // namespace

QIcon copyIcon() {
    static const QIcon icon(new ThemeIconEngine("edit-copy", drawnCopyIcon));
    return icon;
}

QIcon confirmIcon() {
    static const QIcon icon(new ThemeIconEngine("dialog-ok", drawnConfirmIcon));
    return icon;
}

QIcon refreshIcon() {
    return QIcon::fromTheme("view-refresh",
                            QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
}

}  // namespace kv::ui
