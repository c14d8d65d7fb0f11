/*
 * Shows a status level as a rounded coloured band with a glyph and a message. Every change goes
 * through `setStatus`, which looks up the colours for the current palette, stores the level and
 * background, and updates the two labels. Painting only draws the stored background; the labels
 * draw themselves on top. A palette change runs `setStatus` again with the stored level and the
 * message on show.
 */
#include "ui/status_banner.h"
#include "ui/plain_text.h"
#include "ui/text_inset.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "ui/rgba_color.h"
#include "ui/window_theme.h"

namespace kv::ui {

StatusBanner::StatusBanner(const QString& message, QWidget* parent)
    : QFrame(parent), glyph_(new QLabel), message_(new QLabel(message)) {
    setObjectName("statusBanner");
    setMinimumHeight(44);

    glyph_->setObjectName("bannerGlyph");
    glyph_->setAlignment(Qt::AlignCenter);
    glyph_->setMinimumSize(28, 28);
    QFont glyphFont = glyph_->font();
    glyphFont.setPixelSize(18);
    glyphFont.setBold(true);
    glyph_->setFont(glyphFont);

    glyph_->setTextFormat(Qt::PlainText);
    message_->setTextFormat(Qt::PlainText);
    insetText(message_);
    message_->setObjectName("bannerMessage");
    QFont messageFont = message_->font();
    messageFont.setBold(true);
    message_->setFont(messageFont);
    message_->setWordWrap(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 12, 6);
    layout->setSpacing(8);
    layout->addWidget(glyph_);
    layout->addWidget(message_, 1);
    // The label already holds the message, but the glyph, the background and the accessible name
    // are first set here.
    setStatus(kv::diagnostics_panel::statusUnknown, message);
}

void StatusBanner::setStatus(kv::diagnostics_panel::statusLevel level, const QString& message) {
    const kv::diagnostics_panel::BannerLook look =
        kv::diagnostics_panel::bannerLook(level, schemeOf(palette()));
    level_ = level;
    background_ = toQColor(look.background);
    glyph_->setText(
        QString::fromUtf8(look.glyph.data(), static_cast<qsizetype>(look.glyph.size())));
    QPalette palette = glyph_->palette();
    palette.setColor(QPalette::WindowText, toQColor(look.glyphColor));
    glyph_->setPalette(palette);
    message_->setText(message);
    setAccessibleName(message);  // the banner reads its text
    update();
}

void StatusBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // `setStatus` changes the palette of the glyph label, not of the banner, so this handler does
    // not trigger itself.
    if (event->type() == QEvent::PaletteChange) {
        setStatus(level_, message_->text());  // the colours of the other scheme
    }
}

void StatusBanner::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

}  // namespace kv::ui
