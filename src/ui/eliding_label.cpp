#include "ui/eliding_label.h"
#include "ui/plain_text.h"
#include "ui/text_inset.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace kv::ui {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
    setToolTip(plainToolTip(text));
    insetText(this);
}

QSize ElidingLabel::minimumSizeHint() const {
    // Short values are never shortened; long ones keep at least a dozen characters, so
    // that what is left is still worth reading.
    QSize hint = QLabel::minimumSizeHint();
    const int whole = fontMetrics().horizontalAdvance(text());
    hint.setWidth(std::min(whole, fontMetrics().averageCharWidth() * kMinimumCharacters) +
                  contentsMargins().left() + contentsMargins().right() + 2 * std::max(indent(), 0));
    return hint;
}

void ElidingLabel::setFullText(const QString& text) {
    setText(text);
    setToolTip(plainToolTip(text));
    updateGeometry();
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The text keeps its inset on both sides: an elided text ends at the right edge.
    const int inset = std::max(indent(), 0);
    const QRect area = contentsRect().adjusted(inset, 0, -inset, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}

}  // namespace kv::ui
