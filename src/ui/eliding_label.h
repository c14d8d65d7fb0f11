#pragma once
// A one-line label that shortens its text with an ellipsis when the column is narrower
// than the text, so that the widgets beside it stay in view. text() and the tooltip keep
// the full text.

#include <QLabel>

namespace kv::ui {

class ElidingLabel : public QLabel {
  public:
    // Characters a long value keeps at the label's minimum width.
    static constexpr int kMinimumCharacters = 12;

    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

    // Shows a new text; the tooltip follows it.
    void setFullText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv::ui
