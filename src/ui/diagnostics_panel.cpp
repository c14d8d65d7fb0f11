#include "ui/diagnostics_panel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "catalog/i18n.h"
#include "diagnostics_panel/accessible_status.h"
#include "diagnostics_panel/panel_checks.h"
#include "diagnostics_panel/panel_content.h"
#include "ui/card.h"
#include "ui/copy_button.h"
#include "ui/eliding_label.h"
#include "ui/form_grid.h"
#include "ui/ping_history_view.h"
#include "ui/plain_text.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui/ui_post.h"
#include "ui/widget_kit.h"

namespace kv::ui {

namespace dg = kv::diagnostics_panel;

namespace {

// The widgets of one line; which exist depends on the section's shape.
struct LineWidgets {
    StatusIndicator* indicator = nullptr;
    ElidingLabel* caption = nullptr;  // the name of an indicator line
    QLabel* value = nullptr;
};

struct SectionWidgets {
    std::vector<LineWidgets> lines;
    QVBoxLayout* list = nullptr;  // the further lines of a Lines section
};

void setValueText(QLabel* label, const QString& text) {
    if (auto* eliding = dynamic_cast<ElidingLabel*>(label)) {
        eliding->setFullText(text);
    } else {
        label->setText(text);
    }
}

// Draws the panel's content and runs its checks. Lives as long as the card (its parent
// once built).
class DiagnosticsPanel : public QObject {
  public:
    DiagnosticsPanel(dg::PanelModel model, std::shared_ptr<dg::CheckContext> context,
                     int maxTasksPerKind)
        : model_(std::move(model)),
          shown_(model_.content()),
          tasks_(maxTasksPerKind),
          context_(std::move(context)),
          post_(std::make_shared<PostGate>(this)) {}

    ~DiagnosticsPanel() override { post_->close(); }

    // The banner and the sections as the content has them now, in one widget.
    QWidget* build(QWidget* window) {
        auto* content = new QWidget;
        content->setObjectName("diagnosticsContent");
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        banner_ = new StatusBanner(toQString(shown_.bannerText));
        nameBannerGlyph();
        layout->addWidget(banner_);
        sections_.resize(shown_.sections.size());
        for (std::size_t s = 0; s < shown_.sections.size(); ++s) {
            const dg::ContentSection& section = shown_.sections[s];
            layout->addWidget(newSeparator());
            layout->addWidget(newSectionTitle(toQString(section.title)));
            layout->addWidget(buildSection(s, window));
        }
        alignCaptions(content);
        return content;
    }

    // Starts every check once the event loop runs (while the window is still being built
    // and shown, the tools they start would only compete with it), then the schedule.
    void start(std::chrono::milliseconds interval) {
        QTimer::singleShot(0, this, [this] { runChecks(false); });
        auto* schedule = new QTimer(this);
        // A coarse timer may fire up to 5 % early (150 ms of three seconds); the cycles keep
        // to their interval.
        schedule->setTimerType(Qt::PreciseTimer);
        schedule->setInterval(static_cast<int>(interval.count()));
        connect(schedule, &QTimer::timeout, this, [this] { runChecks(true); });
        schedule->start();
    }

  private:
    QWidget* buildSection(std::size_t s, QWidget* window) {
        const dg::ContentSection& section = shown_.sections[s];
        switch (section.shape) {
            case dg::SectionShape::Form:
                return buildForm(s, window);
            case dg::SectionShape::Indicators:
                return buildIndicators(s);
            case dg::SectionShape::Lines:
                return buildLines(s);
        }
        return new QWidget;
    }

    QWidget* buildForm(std::size_t s, QWidget* window) {
        FormGrid form;
        const std::vector<dg::ContentLine>& lines = shown_.sections[s].lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const dg::ContentLine& line = lines[i];
            QWidget* copy = nullptr;
            if (line.copyText) {
                copy = newCopyButton([this, s, i] { return copyText(s, i); }, window, line.caption);
            }
            ElidingLabel* value =
                form.addRow(toQString(line.caption), toQString(line.value), line.monospace, copy);
            if (!line.name.empty()) {
                value->setObjectName(toQString(line.name));
            }
            sections_[s].lines.push_back({nullptr, nullptr, value});
        }
        return form.widget();
    }

    // A row per line: indicator, name, the row's sparkline (taking the spare width), value;
    // the sparklines' scale under them, and the rows' summaries below.
    QWidget* buildIndicators(std::size_t s) {
        const dg::ContentSection& section = shown_.sections[s];
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* rows = new QWidget;
        QGridLayout* grid = newGrid(rows, 8, 2, 2);
        history_ = std::make_unique<PingHistoryView>(section.lines.size());
        QList<StatusIndicator*> indicators;
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            const dg::ContentLine& line = section.lines[i];
            LineWidgets row;
            row.indicator = new StatusIndicator;
            row.caption = new ElidingLabel(toQString(line.caption));
            row.caption->setObjectName(toQString(section.captionName));
            row.value = plainTextLabel(new QLabel(toQString(line.value)));
            row.value->setObjectName(toQString(line.name));
            row.value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            nameIndicatorLine(row, line);
            const int r = static_cast<int>(i);
            grid->addWidget(row.indicator, r, 0);
            grid->addWidget(row.caption, r, 1);
            grid->addWidget(history_->sparkline(i), r, 2);
            grid->addWidget(row.value, r, 3);
            indicators.append(row.indicator);
            sections_[s].lines.push_back(row);
        }
        // Under the sparklines, right-aligned to them; it may reach under the names, so that
        // it does not widen the sparklines' column.
        grid->addWidget(history_->scaleLabel(), static_cast<int>(section.lines.size()), 1, 1, 2);
        history_->show(shown_.pingHistory);
        column->addWidget(rows);
        column->addWidget(history_->summaries());
        startPulseLoop(indicators, this);
        return body;
    }

    QWidget* buildLines(std::size_t s) {
        const dg::ContentSection& section = shown_.sections[s];
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* listBox = new QWidget;
        listBox->setObjectName(toQString(section.listName));
        sections_[s].list = new QVBoxLayout(listBox);
        sections_[s].list->setContentsMargins(0, 0, 0, 0);
        sections_[s].list->setSpacing(2);
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            ElidingLabel* label = newLineLabel(section.lines[i]);
            if (i == 0) {
                layout->addWidget(label);
                layout->addWidget(listBox);
            } else {
                sections_[s].list->addWidget(label);
            }
            sections_[s].lines.push_back({nullptr, nullptr, label});
        }
        return body;
    }

    static ElidingLabel* newLineLabel(const dg::ContentLine& line) {
        auto* label = new ElidingLabel(toQString(line.value));
        label->setObjectName(toQString(line.name));
        if (line.monospace) {
            label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        }
        return label;
    }

    std::string copyText(std::size_t s, std::size_t i) const {
        const auto& lines = model_.content().sections[s].lines;
        return i < lines.size() ? lines[i].copyText.value_or("") : std::string();
    }

    // Starts a background task per check that applies (on a tick, only those the
    // schedule repeats).
    void runChecks(bool tick) {
        for (const dg::PanelCheck& check : dg::panelChecks()) {
            if ((tick && !check.repeats) || !check.applies(*context_)) {
                continue;
            }
            tasks_.start(check.kind, [context = context_, post = post_, self = this, &check] {
                check.run(*context, [&post, self](dg::ContentChange change) {
                    post->post([self, change = std::move(change)] {
                        change(self->model_);
                        self->show();
                    });
                });
            });
        }
    }

    // Brings the widgets to the model's content, section by section where it changed.
    void show() {
        const dg::PanelContent& now = model_.content();
        if (now.bannerLevel != shown_.bannerLevel || now.bannerText != shown_.bannerText) {
            banner_->setStatus(now.bannerLevel, toQString(now.bannerText));
            nameBannerGlyph();
        }
        for (std::size_t s = 0; s < now.sections.size(); ++s) {
            if (now.sections[s] != shown_.sections[s]) {
                showSection(s, now.sections[s]);
            }
        }
        if (history_ && now.pingHistory != shown_.pingHistory) {
            history_->show(now.pingHistory);
        }
        shown_ = now;
    }

    void showSection(std::size_t s, const dg::ContentSection& section) {
        SectionWidgets& widgets = sections_[s];
        if (widgets.list != nullptr && section.lines.size() != widgets.lines.size()) {
            // The further lines of a list come and go: made again from the content.
            clearLayout(widgets.list);
            widgets.lines.resize(1);
            for (std::size_t i = 1; i < section.lines.size(); ++i) {
                ElidingLabel* label = newLineLabel(section.lines[i]);
                widgets.list->addWidget(label);
                widgets.lines.push_back({nullptr, nullptr, label});
            }
        }
        for (std::size_t i = 0; i < section.lines.size() && i < widgets.lines.size(); ++i) {
            const dg::ContentLine& line = section.lines[i];
            LineWidgets& row = widgets.lines[i];
            if (row.indicator != nullptr) {
                row.indicator->setLevel(line.level);
            }
            if (row.caption != nullptr) {
                row.caption->setFullText(toQString(line.caption));
            }
            setValueText(row.value, toQString(line.value));
            if (row.indicator != nullptr) {
                nameIndicatorLine(row, line);
            }
        }
    }

    // The glyph says its level in words; its shape and colour are lost on a screen reader.
    void nameBannerGlyph() {
        setNameIfChanged(banner_->glyphLabel(),
                         toQString(dg::statusGlyphName(banner_->level(), context_->lang)));
    }

    // The indicator of a ping row says the target, level and value; the value's
    // description is the target.
    void nameIndicatorLine(const LineWidgets& row, const dg::ContentLine& line) const {
        setNameIfChanged(row.indicator, toQString(dg::indicatorName(line.caption, line.level,
                                                                    line.value, context_->lang)));
        describeByCaption(row.value, line.caption);
    }

    // Each new name is announced to screen readers: only a changed one is set.
    static void setNameIfChanged(QWidget* widget, const QString& name) {
        if (widget->accessibleName() != name) {
            widget->setAccessibleName(name);
        }
    }

    dg::PanelModel model_;
    dg::PanelContent shown_;  // what the widgets show now
    kv::services::BackgroundTasks tasks_;
    std::shared_ptr<dg::CheckContext> context_;
    std::shared_ptr<PostGate> post_;
    StatusBanner* banner_ = nullptr;
    // The ping rows' history; its widgets belong to the ping section.
    std::unique_ptr<PingHistoryView> history_;
    std::vector<SectionWidgets> sections_;  // one per section of the content, in its order
};

}  // namespace

QWidget* NewDiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                             const std::shared_ptr<kv::logging::Logger>& logger, QWidget* w,
                             const PanelServices& services) {
    std::shared_ptr<kv::services::StartupFacts> startup =
        services.startup ? services.startup : kv::services::StartupFacts::begin(services.network);
    const kv::sysinfo::IdentityInfo identity = startup->identity();

    auto context = std::make_shared<dg::CheckContext>();
    context->ops = services.network;
    context->logger = logger;
    context->lang = lang;
    context->identity = identity;
    context->testHosts = cfg.DNS.TestHosts;
    context->recentLatency = services.recentLatency;
    logger->Info("identity_info", dg::identityInfoFields(identity));

    auto* panel = new DiagnosticsPanel(dg::PanelModel(identity, startup->gateway(), lang), context,
                                       services.maxTasksPerKind);
    panel->setObjectName("diagnosticsPanel");
    QWidget* card = newCard(toQString(kv::catalog::tr(lang, "diag_title")), panel->build(w));
    panel->setParent(card);
    panel->start(services.tickInterval);
    return card;
}

}  // namespace kv::ui
