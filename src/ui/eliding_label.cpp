#include "ui/eliding_label.h"
#include "ui/plain_text.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace kv::ui {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
    setToolTip(plainToolTip(text));
}

QSize ElidingLabel::minimumSizeHint() const {
    // Short values are never shortened; long ones keep at least a dozen characters, so
    // that what is left is still worth reading.
    QSize hint = QLabel::minimumSizeHint();
    const int whole = fontMetrics().horizontalAdvance(text());
    hint.setWidth(std::min(whole, fontMetrics().averageCharWidth() * kMinimumCharacters) +
                  contentsMargins().left() + contentsMargins().right());
    return hint;
}

void ElidingLabel::setFullText(const QString& text) {
    setText(text);
    setToolTip(plainToolTip(text));
    updateGeometry();
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}

}  // namespace kv::ui
