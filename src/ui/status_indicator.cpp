#include "ui/status_indicator.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <memory>

#include "ui/rgba_color.h"
#include "ui/window_theme.h"

namespace kv::ui {

namespace {

// An indicator is a piece of text to screen readers (its name, given by the panel), not
// an empty pane: the same class serves every indicator.
QAccessibleInterface* indicatorAccessible(const QString& /*key*/, QObject* object) {
    if (auto* indicator = dynamic_cast<StatusIndicator*>(object)) {
        return new QAccessibleWidget(indicator, QAccessible::StaticText);
    }
    return nullptr;
}

void installIndicatorAccessible() {
    static const bool installed = (QAccessible::installFactory(indicatorAccessible), true);
    (void)installed;
}

}  // namespace

StatusIndicator::StatusIndicator(QWidget* parent) : QWidget(parent) {
    installIndicatorAccessible();
    setObjectName("statusIndicator");
    setFixedSize(sizeHint());
    // The indicator paints its whole place itself (the style sheet gives it the card's
    // white), so the pulse redraws only the glyphs and not the card behind them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StyledBackground);
    setLevel(kv::diagnostics_panel::statusUnknown);
}

void StatusIndicator::setLevel(kv::diagnostics_panel::statusLevel level) {
    const kv::diagnostics_panel::IndicatorLook look =
        kv::diagnostics_panel::indicatorLook(level, schemeOf(palette()));
    level_ = level;
    glyph_ = QString::fromUtf8(look.glyph.data(), static_cast<qsizetype>(look.glyph.size()));
    baseColor_ = toQColor(look.color);
    color_ = baseColor_;
    update();
}

void StatusIndicator::setAlpha(int alpha) {
    QColor faded = baseColor_;
    faded.setAlpha(alpha);
    if (faded != color_) {
        color_ = faded;
        update();
    }
}

void StatusIndicator::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        const int alpha = color_.alpha();
        setLevel(level_);  // the colour of the other scheme, at the pulse's opacity
        setAlpha(alpha);
    }
}

void StatusIndicator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont glyphFont = font();
    glyphFont.setPixelSize(15);
    glyphFont.setBold(true);
    painter.setFont(glyphFont);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, glyph_);
}

QTimer* startPulseLoop(const QList<StatusIndicator*>& indicators, QObject* owner) {
    auto* timer = new QTimer(owner);
    timer->setInterval(kv::diagnostics_panel::PulsePhase::kTickMillis);
    auto phase = std::make_shared<kv::diagnostics_panel::PulsePhase>();
    QObject::connect(timer, &QTimer::timeout, owner, [indicators, phase] {
        const int alpha = phase->nextAlpha();
        for (StatusIndicator* indicator : indicators) {
            indicator->setAlpha(alpha);
        }
    });
    timer->start();
    return timer;
}

}  // namespace kv::ui
