#pragma once
// Building blocks of the diagnostics card: section titles, separators, and a form whose
// captions share one column so that the values line up.

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "ui/eliding_label.h"

namespace kv::ui {

// A grid layout on `owner` without margins; column `stretchColumn` takes the spare width.
QGridLayout* newGrid(QWidget* owner, int horizontalSpacing, int verticalSpacing, int stretchColumn);

// A value label named "value": one line, elided when it does not fit, monospace when
// `mono`.
ElidingLabel* newValueLabel(const QString& text, bool mono);

// A bold section title.
QLabel* newSectionTitle(const QString& text);

// A thin horizontal line between sections.
QFrame* newSeparator();

// A caption, a value that elides when it does not fit, and an optional trailing widget
// (a copy button) per row.
class FormGrid {
  public:
    FormGrid();
    QWidget* widget() const { return widget_; }

    // Adds a row; returns the value label.
    ElidingLabel* addRow(const QString& caption, const QString& value, bool mono,
                         QWidget* trailing = nullptr);

  private:
    QWidget* widget_;
    QGridLayout* grid_;
};

// Gives every "caption" label under `root` the width of the widest, so that the values
// of all forms under it start in one column.
void alignCaptions(QWidget* root);

}  // namespace kv::ui
