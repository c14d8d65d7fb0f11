#pragma once
// The overall status banner at the top of the diagnostics panel: a coloured band with a
// glyph and a bold message, grey while data is collected.

#include <QFrame>
#include <QLabel>

#include "diagnostics_panel/status_level.h"

namespace kv::ui {

class StatusBanner : public QFrame {
  public:
    explicit StatusBanner(const QString& message, QWidget* parent = nullptr);

    // Paints the level's background, glyph and glyph colour (those of the palette's
    // scheme) and shows `message`.
    void setStatus(kv::diagnostics_panel::statusLevel level, const QString& message);

    kv::diagnostics_panel::statusLevel level() const { return level_; }
    QColor background() const { return background_; }
    QLabel* glyphLabel() const { return glyph_; }
    QLabel* messageLabel() const { return message_; }

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    kv::diagnostics_panel::statusLevel level_ = kv::diagnostics_panel::statusUnknown;
    QColor background_;
    QLabel* glyph_;
    QLabel* message_;
};

}  // namespace kv::ui
