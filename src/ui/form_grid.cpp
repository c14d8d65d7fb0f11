/*
 * Makes the labels, lines and grids that a card's sections are put together from. A FormGrid
 * creates its own widget and fills it row by row: the caption in column 0, the value in column 1,
 * which takes the spare width, and a trailing widget in column 2. The object names tie the parts
 * together: alignCaptions finds the captions by theirs, so it has to run after the rows are added
 * and the forms are placed under its root.
 */
#include "ui/form_grid.h"
#include "ui/plain_text.h"
#include "ui/widget_kit.h"

#include <QFontDatabase>
#include <algorithm>

namespace kv::ui {

QGridLayout* newGrid(QWidget* owner, int horizontalSpacing, int verticalSpacing,
                     int stretchColumn) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(horizontalSpacing);
    grid->setVerticalSpacing(verticalSpacing);
    grid->setColumnStretch(stretchColumn, 1);
    return grid;
}

ElidingLabel* newValueLabel(const QString& text, bool mono) {
    auto* label = new ElidingLabel(text);
    label->setObjectName("value");
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (mono) {
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    return label;
}

QLabel* newSectionTitle(const QString& text) {
    return newBoldLabel(text, "sectionTitle");
}

QFrame* newSeparator() {
    QFrame* line = newLine("separator", QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

FormGrid::FormGrid() : widget_(new QWidget), grid_(newGrid(widget_, 10, 2, 1)) {}

ElidingLabel* FormGrid::addRow(const QString& caption, const QString& value, bool mono,
                               QWidget* trailing) {
    // An empty grid layout already counts one row, so the first call fills row 1, the next row 2,
    // and row 0 stays empty.
    const int row = grid_->rowCount();
    QLabel* captionLabel = plainTextLabel(new QLabel(caption));
    captionLabel->setObjectName("caption");
    ElidingLabel* valueLabel = newValueLabel(value, mono);
    describeByCaption(valueLabel, caption.toStdString());
    grid_->addWidget(captionLabel, row, 0);
    grid_->addWidget(valueLabel, row, 1);
    if (trailing != nullptr) {
        grid_->addWidget(trailing, row, 2);
    } else {
        // Rows without a button keep the height of those with one.
        grid_->setRowMinimumHeight(row, 24);
    }
    return valueLabel;
}

// Measures first and sets afterwards: captions of 40, 62 and 55 pixels all get a minimum of 62.
void alignCaptions(QWidget* root) {
    const auto captions = root->findChildren<QLabel*>("caption");
    int widest = 0;
    for (const QLabel* caption : captions) {
        widest = std::max(widest, caption->sizeHint().width());
    }
    for (QLabel* caption : captions) {
        caption->setMinimumWidth(widest);
    }
}

}  // namespace kv::ui
