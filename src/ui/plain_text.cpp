/*
 * Pins labels to the plain format; tooltips have no such setting, so text that Qt would take for
 * markup is escaped.
 */
#include "ui/plain_text.h"

#include <QTextDocument>

#include "ui/text_inset.h"

namespace kv::ui {

QLabel* plainTextLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return insetText(label);
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;  // shown as it stands already
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace kv::ui
