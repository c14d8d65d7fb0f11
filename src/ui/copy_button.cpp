#include "ui/copy_button.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "catalog/accessible_names.h"
#include "catalog/i18n.h"
#include "ui/eliding_label.h"
#include "ui/form_grid.h"
#include "ui/plain_text.h"
#include "ui/theme_icons.h"
#include "ui/widget_kit.h"
#include "ui/window_language.h"

namespace kv::ui {

using kv::catalog::tr;

QPushButton* newCopyButton(std::function<std::string()> getText, QWidget* w,
                           const std::string& caption) {
    const std::string lang = windowLanguage(w);
    auto* button = new QPushButton;
    button->setObjectName("copyButton");
    button->setIcon(copyIcon());
    button->setFlat(true);  // the subtle style of secondary actions
    button->setToolTip(QString::fromStdString(tr(lang, "copy_tooltip")));
    button->setAccessibleName(toQString(kv::catalog::copyButtonName(lang, caption)));
    button->setAccessibleDescription(toQString(tr(lang, "a11y_copy_description")));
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
    QGridLayout* layout = newGrid(row, 6, 0, 0);
    QLabel* caption = plainTextLabel(new QLabel(QString::fromStdString(key)));
    caption->setObjectName("caption");
    ElidingLabel* text = newValueLabel(QString::fromStdString(value), mono);
    // The caption sits above the value with the copy button at its end, so that the
    // value has the card's whole width.
    layout->addWidget(caption, 0, 0);
    describeByCaption(text, key);
    layout->addWidget(newCopyButton([value] { return value; }, w, key), 0, 1);
    layout->addWidget(text, 1, 0, 1, 2);
    return row;
}

}  // namespace kv::ui
