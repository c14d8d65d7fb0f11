/*
 * Creates a sparkline and a summary line per row up front, then refills them from each history
 * passed in. The sparklines and the scale label start without a parent, so the caller must place
 * them. The summary lines already sit in one container.
 */
#include "ui/ping_history_view.h"

#include <QVBoxLayout>

#include "ui/plain_text.h"
#include "ui/widget_kit.h"

namespace kv::ui {

PingHistoryView::PingHistoryView(std::size_t rows)
    : scale_(plainTextLabel(new QLabel)), summaries_(new QWidget) {
    scale_->setObjectName("historyScale");
    scale_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    summaries_->setObjectName("historySummaries");
    auto* lines = new QVBoxLayout(summaries_);
    lines->setContentsMargins(0, 2, 0, 0);
    lines->setSpacing(1);
    for (std::size_t i = 0; i < rows; ++i) {
        sparklines_.push_back(new Sparkline);
        auto* line = new ElidingLabel(QString());
        line->setObjectName("historySummary");
        lines->addWidget(line);
        summaryLines_.push_back(line);
    }
}

void PingHistoryView::show(const kv::diagnostics_panel::PingHistoryContent& history) {
    // Stops at the shorter list: with 3 rows built and 2 traces, the third row keeps what it
    // showed. `summaries` and `summaryLines` are indexed unchecked, so they need an entry for each
    // row reached.
    for (std::size_t row = 0; row < sparklines_.size() && row < history.traces.size(); ++row) {
        sparklines_[row]->setTrace(history.traces[row], history.end, history.window,
                                   history.scaleMs);
        sparklines_[row]->setToolTip(plainToolTip(toQString(history.summaries[row])));
        // A screen reader reads the drawing as its row's summary.
        sparklines_[row]->setAccessibleName(toQString(history.summaryLines[row]));
        summaryLines_[row]->setFullText(toQString(history.summaryLines[row]));
    }
    scale_->setText(toQString(history.scaleText));
}

}  // namespace kv::ui
