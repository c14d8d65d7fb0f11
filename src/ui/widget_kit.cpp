/*
 * Makes labels and lines that have no parent yet: the caller owns each one until a layout or
 * parent widget takes it. Emptying a layout ends that ownership again, so pointers kept to its
 * widgets must be dropped by whoever holds them.
 */
#include "ui/widget_kit.h"

#include "catalog/accessible_names.h"
#include "ui/plain_text.h"
#include "ui/text_inset.h"

namespace kv::ui {

QString toQString(std::string_view text) {
    // The size is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* newBoldLabel(const QString& text, const char* objectName, double sizeFactor) {
    QLabel* label = plainTextLabel(new QLabel(text));
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    // A 10 point font with a factor of 1.2 becomes 12 points.
    if (sizeFactor != 1.0) {
        font.setPointSizeF(font.pointSizeF() * sizeFactor);
    }
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QLabel* newTextLine(std::string_view text, const char* objectName) {
    auto* label = new QLabel(toQString(text));
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return insetText(label);
}

QFrame* newLine(const char* objectName, QFrame::Shadow shadow) {
    auto* line = new QFrame;
    line->setObjectName(objectName);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    return line;
}

void describeByCaption(QWidget* value, std::string_view caption) {
    const QString description = toQString(kv::catalog::captionName(caption));
    // Each change is announced to screen readers: an unchanged one is not set again.
    if (value->accessibleDescription() != description) {
        value->setAccessibleDescription(description);
    }
}

void clearLayout(QLayout* layout) {
    // The items behind move up, so index 0 is taken until it yields null. An item without a
    // widget, such as a spacer, gives a null pointer, which delete accepts.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace kv::ui
