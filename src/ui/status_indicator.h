#pragma once
// The status indicator: a small coloured glyph in a 22 × 22 place in front of each ping
// row, and the 80 ms pulse that fades all indicators of the panel together.

#include <QColor>
#include <QList>
#include <QTimer>
#include <QWidget>

#include "diagnostics_panel/status_level.h"

namespace kv::ui {

class StatusIndicator : public QWidget {
  public:
    explicit StatusIndicator(QWidget* parent = nullptr);

    // Glyph and colour of the level (for the palette's scheme), at full opacity until the
    // next pulse tick.
    void setLevel(kv::diagnostics_panel::statusLevel level);
    // The glyph's opacity (0–255) over the level's colour.
    void setAlpha(int alpha);

    kv::diagnostics_panel::statusLevel level() const { return level_; }
    QString glyph() const { return glyph_; }
    // The colour the glyph is drawn in now.
    QColor glyphColor() const { return color_; }

    QSize sizeHint() const override { return {22, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    kv::diagnostics_panel::statusLevel level_ = kv::diagnostics_panel::statusUnknown;
    QString glyph_;
    QColor baseColor_;
    QColor color_;
};

// Starts the pulse: every 80 ms one function on the UI thread sets the current alpha on
// every indicator, in list order. The timer belongs to `owner` and stops with it.
QTimer* startPulseLoop(const QList<StatusIndicator*>& indicators, QObject* owner);

}  // namespace kv::ui
