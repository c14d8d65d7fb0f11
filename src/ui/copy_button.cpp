#include "ui/copy_button.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "ui/eliding_label.h"
#include "ui/i18n.h"
#include "ui/theme_icons.h"
#include "ui/window_language.h"

namespace kv::ui {

QPushButton* newCopyButton(std::function<std::string()> getText, QWidget* w) {
    auto* button = new QPushButton;
    button->setObjectName("copyButton");
    button->setIcon(copyIcon());
    button->setFlat(true);  // the subtle style of secondary actions
    button->setToolTip(QString::fromStdString(tr(windowLanguage(w), "copy_tooltip")));
    button->setCursor(Qt::PointingHandCursor);
    // Qt has one clipboard per application; the window gives the button its language.
    QObject::connect(button, &QPushButton::clicked, button, [button, getText] {
        QApplication::clipboard()->setText(QString::fromStdString(getText()));
        button->setIcon(confirmIcon());
        // Every tap has its own timer and none is cancelled, so after several quick taps
        // the copy icon returns one second after the first. The timer belongs to the
        // button: when the button is gone, nothing runs.
        QTimer::singleShot(kConfirmIconMillis, button, [button] { button->setIcon(copyIcon()); });
    });
    return button;
}

QWidget* infoRow(const std::string& key, const std::string& value, bool mono, QWidget* w) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* caption = new QLabel(QString::fromStdString(key));
    caption->setObjectName("caption");
    auto* text = new ElidingLabel(QString::fromStdString(value));
    text->setObjectName("value");
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (mono) {
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    layout->addWidget(caption);
    layout->addWidget(text, 1);
    layout->addWidget(newCopyButton([value] { return value; }, w));
    return row;
}

}  // namespace kv::ui
