#pragma once
// The ping rows' history in the diagnostics card: a sparkline per row (the card puts each
// in its row, between the name and the value), the label of their shared scale under
// them, and one summary line per row below the rows.

#include <QLabel>
#include <QWidget>
#include <vector>

#include "diagnostics_panel/panel_content.h"
#include "ui/eliding_label.h"
#include "ui/sparkline.h"

namespace kv::ui {

class PingHistoryView {
  public:
    // Widgets for `rows` rows, owned by whatever layout they are put in.
    explicit PingHistoryView(std::size_t rows);

    Sparkline* sparkline(std::size_t row) const { return sparklines_[row]; }
    QLabel* scaleLabel() const { return scale_; }
    // The summary lines, one under the other.
    QWidget* summaries() const { return summaries_; }

    void show(const kv::diagnostics_panel::PingHistoryContent& history);

  private:
    std::vector<Sparkline*> sparklines_;
    QLabel* scale_;
    QWidget* summaries_;
    std::vector<ElidingLabel*> summaryLines_;
};

}  // namespace kv::ui
