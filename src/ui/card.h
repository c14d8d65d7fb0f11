#pragma once
// A card: a framed box with a bold title above its content.

#include <QString>
#include <QWidget>

namespace kv::ui {

// The card takes ownership of `content` (may be null for an empty card).
QWidget* newCard(const QString& title, QWidget* content);

}  // namespace kv::ui
