/*
 * Turns prepared card content into widgets, with one pass over the elements and a second over the
 * labels that pass made. newContentCard fills a vertical box in the order given and leaves each
 * row to addRow. It then finds the bold labels again by the object name addRow gave them, and
 * hands the finished body to newCard with the title.
 */
#include "ui/hwconfig_cards.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "ui/card.h"
#include "ui/copy_button.h"
#include "ui/eliding_label.h"
#include "ui/plain_text.h"
#include "ui/widget_kit.h"

namespace kv::ui {

namespace {}  // namespace

void addRow(QVBoxLayout* c, const std::string& key, const std::string& value, bool mono,
            QWidget* w) {
    auto* row = new QWidget;
    row->setObjectName("row");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* text = new ElidingLabel(QString::fromStdString(value));
    text->setObjectName("value");
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (mono) {
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    describeByCaption(text, key);
    layout->addWidget(newBoldLabel(toQString(key), "rowLabel"));
    layout->addWidget(text, 1);
    // The button's function holds its own copy of the value, so it yields the whole text even
    // where the label shows it shortened, and `content` need not outlive the card.
    layout->addWidget(newCopyButton([value] { return value; }, w, key));
    c->addWidget(row);
}

QWidget* newContentCard(const kv::hwconfig::CardContent& content, QWidget* w) {
    using Kind = kv::hwconfig::CardElement::Kind;
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    if (!content.subtitle.empty()) {
        QLabel* subtitle = plainTextLabel(new QLabel(QString::fromStdString(content.subtitle)));
        subtitle->setObjectName("cardSubtitle");
        box->addWidget(subtitle);
    }
    for (const kv::hwconfig::CardElement& e : content.elements) {
        switch (e.kind) {
            case Kind::Row:
                addRow(box, e.label, e.value, e.mono, w);
                break;
            case Kind::Separator:
                box->addWidget(newLine("separator", QFrame::Sunken));
                break;
            case Kind::SectionLabel:
                box->addWidget(newBoldLabel(toQString(e.label), "sectionLabel"));
                break;
        }
    }
    // The values of one card start in one column.
    const QList<QLabel*> labels = body->findChildren<QLabel*>("rowLabel");
    // Measured once every row is in place: labels of 60, 95 and 80 pixels all get a minimum of 95.
    // A card without rows has no labels, and both loops do nothing.
    int width = 0;
    for (QLabel* label : labels) {
        width = std::max(width, label->sizeHint().width());
    }
    for (QLabel* label : labels) {
        label->setMinimumWidth(width);
    }
    return newCard(QString::fromStdString(content.title), body);
}

}  // namespace kv::ui
