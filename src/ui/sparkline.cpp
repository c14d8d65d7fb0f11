#include "ui/sparkline.h"

#include <QPainter>
#include <QPolygon>

#include "diagnostics_panel/sparkline_shape.h"
#include "diagnostics_panel/status_level.h"
#include "ui/rgba_color.h"
#include "ui/window_theme.h"

namespace kv::ui {

namespace dg = kv::diagnostics_panel;

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) {
    setObjectName("sparkline");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setTrace(std::vector<dg::LatencyPoint> points, dg::HistoryClock::time_point end,
                         dg::HistoryClock::duration window, long long scaleMs) {
    points_ = std::move(points);
    end_ = end;
    window_ = window;
    scaleMs_ = scaleMs;
    update();
}

void Sparkline::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    // A free row above and below, so that an answer at the scale's top does not read as
    // the edge of the area.
    const int inner = height() - 2 * kPadding;
    const dg::SparklineShape shape =
        dg::sparklineShape(points_, end_, window_, scaleMs_, width(), inner);
    painter.translate(0, kPadding);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (const std::vector<dg::PixelPoint>& run : shape.lines) {
        QPolygon line;
        for (const dg::PixelPoint& p : run) {
            line << QPoint(p.x, p.y);
        }
        if (line.size() == 1) {
            painter.drawPoint(line.first());
        } else {
            painter.drawPolyline(line);
        }
    }
    // The failures last, so that no line covers them.
    const dg::Rgba red = dg::indicatorLook(dg::statusRed, schemeOf(palette())).color;
    painter.setPen(QPen(toQColor(red), 1));
    for (int x : shape.failures) {
        painter.drawLine(x, 0, x, inner - 1);
    }
}

}  // namespace kv::ui
