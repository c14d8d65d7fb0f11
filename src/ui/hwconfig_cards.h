#pragma once
// The configuration window's cards as widgets: every row a bold label, its value and a
// copy button for exactly that value.

#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "hwconfig/card_content.h"

namespace kv::ui {

// Appends one row to `c`: bold label, value (monospace when `mono`), copy button. `w` is
// the window the card belongs to.
void addRow(QVBoxLayout* c, const std::string& key, const std::string& value, bool mono,
            QWidget* w);

// The card for `content`: its title, the subtitle when there is one, then its rows,
// section labels and separators in order. The row labels of one card share one width.
QWidget* newContentCard(const kv::hwconfig::CardContent& content, QWidget* w);

}  // namespace kv::ui
