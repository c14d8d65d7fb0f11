#pragma once
// A ping row's sparkline: the row's answers of the last ten minutes as a line in the
// palette's text colour, each failed ping a mark in the indicators' red of the palette's
// scheme, on the scale the panel's rows share, with one free row above and below. Where
// the points go is decided without Qt (sparkline_shape.h).

#include <QWidget>
#include <vector>

#include "diagnostics_panel/latency_history.h"

namespace kv::ui {

class Sparkline : public QWidget {
  public:
    explicit Sparkline(QWidget* parent = nullptr);

    // Shows `points` (oldest first) in the `window` that ends at `end`, on a scale from 0
    // to `scaleMs`.
    void setTrace(std::vector<kv::diagnostics_panel::LatencyPoint> points,
                  kv::diagnostics_panel::HistoryClock::time_point end,
                  kv::diagnostics_panel::HistoryClock::duration window, long long scaleMs);

    long long scaleMs() const { return scaleMs_; }
    const std::vector<kv::diagnostics_panel::LatencyPoint>& points() const { return points_; }

    QSize sizeHint() const override { return {140, 20}; }
    QSize minimumSizeHint() const override { return {40, 20}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The rows left free above and below the drawing.
    static constexpr int kPadding = 1;

    std::vector<kv::diagnostics_panel::LatencyPoint> points_;
    kv::diagnostics_panel::HistoryClock::time_point end_;
    kv::diagnostics_panel::HistoryClock::duration window_ = kv::diagnostics_panel::kHistoryWindow;
    long long scaleMs_ = kv::diagnostics_panel::sharedScaleMs(0);
};

}  // namespace kv::ui
