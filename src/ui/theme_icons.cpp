#include "ui/theme_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <optional>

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
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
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
