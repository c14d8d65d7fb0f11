#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QList>
#include <QShortcut>
#include <functional>

namespace kv::ui {

namespace {

void collectTabStops(QWidget* widget, QList<QWidget*>& stops) {
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget == nullptr || childWidget->isWindow()) {
            continue;  // a dialog or window of its own has a chain of its own
        }
        if ((childWidget->focusPolicy() & Qt::TabFocus) != 0) {
            stops.append(childWidget);
        }
        collectTabStops(childWidget, stops);
    }
}

// The focused button of `window`, if the focus is on one.
QAbstractButton* focusedButton(const QWidget* window) {
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button == nullptr || button->window() != window || !button->isEnabled()) {
        return nullptr;
    }
    return button;
}

void onKeys(QWidget* window, const QKeySequence& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, action);
}

}  // namespace

void orderTabChain(QWidget* root) {
    QList<QWidget*> stops;
    collectTabStops(root, stops);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

void addKeyboardActions(QWidget* window) {
    const auto press = [window] {
        if (QAbstractButton* button = focusedButton(window)) {
            button->click();
        }
    };
    onKeys(window, QKeySequence(Qt::Key_Return), press);
    onKeys(window, QKeySequence(Qt::Key_Enter), press);
    onKeys(window, QKeySequence::Copy, [window] {
        QAbstractButton* button = focusedButton(window);
        if (button != nullptr && button->objectName() == QLatin1String("copyButton")) {
            button->click();
        }
    });
}

void closeOnEscape(QWidget* window) {
    onKeys(window, QKeySequence::Cancel, [window] { window->close(); });
}

}  // namespace kv::ui
