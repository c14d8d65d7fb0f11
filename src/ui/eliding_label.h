#pragma once
// A one-line label that shortens its text with an ellipsis when the column is narrower
// than the text, so that the widgets beside it stay in view. text() keeps the full text.

#include <QLabel>

namespace kv::ui {

class ElidingLabel : public QLabel {
  public:
    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui
