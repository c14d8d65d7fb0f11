#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <functional>

namespace kv::ui {

namespace {

void collectTabStops(QWidget* widget, QList<QWidget*>& stops, QSet<QWidget*>& seen);

void visit(QWidget* widget, QList<QWidget*>& stops, QSet<QWidget*>& seen) {
    if (widget == nullptr || widget->isWindow() || seen.contains(widget)) {
        return;  // a dialog or window of its own has a chain of its own
    }
    seen.insert(widget);
    if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
        stops.append(widget);
    }
    collectTabStops(widget, stops, seen);
}

void visitLayout(QLayout* layout, QList<QWidget*>& stops, QSet<QWidget*>& seen) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() != nullptr) {
            visit(item->widget(), stops, seen);
        } else if (item->layout() != nullptr) {
            visitLayout(item->layout(), stops, seen);
        }
    }
}

// The children of `widget` in the order they are shown: a splitter's panes and a
// layout's items in their order (a raised widget moves to the end of its parent's
// children), then any other child. `seen` holds the widgets visited so far: a scroll
// area's content is also a child of its viewport.
void collectTabStops(QWidget* widget, QList<QWidget*>& stops, QSet<QWidget*>& seen) {
    if (auto* split = qobject_cast<QSplitter*>(widget)) {
        for (int i = 0; i < split->count(); ++i) {
            visit(split->widget(i), stops, seen);
        }
    } else if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        visit(scroll->widget(), stops, seen);
    } else if (widget->layout() != nullptr) {
        visitLayout(widget->layout(), stops, seen);
    }
    for (QObject* child : widget->children()) {
        visit(qobject_cast<QWidget*>(child), stops, seen);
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
    QSet<QWidget*> seen;
    collectTabStops(root, stops, seen);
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
