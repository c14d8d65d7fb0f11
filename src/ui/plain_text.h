#pragma once
// Text from outside (adapter, disk, volume, network and host names, configured links)
// shown as written: never read as rich text, which would draw markup and fetch images.

#include <QLabel>
#include <QString>

namespace kv::ui {

// Makes `label` show its text as plain text, inset from its edges (text_inset.h);
// returns it.
QLabel* plainTextLabel(QLabel* label);

// A tooltip that shows `text` as written: a tooltip that looks like markup is read as
// rich text, so such a text goes in escaped, as a rich-text paragraph of its own; any
// other text stays as it is.
QString plainToolTip(const QString& text);

}  // namespace kv::ui
