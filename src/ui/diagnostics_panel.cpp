#include "ui/diagnostics_panel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <optional>

#include "catalog/i18n.h"
#include "diagnostics_panel/dns_section.h"
#include "diagnostics_panel/identity_section.h"
#include "diagnostics_panel/network_section.h"
#include "diagnostics_panel/panel_status.h"
#include "diagnostics_panel/ping_monitor.h"
#include "services/connection_text.h"
#include "ui/card.h"
#include "ui/copy_button.h"
#include "ui/eliding_label.h"
#include "ui/form_grid.h"
#include "ui/plain_text.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui/ui_post.h"
#include "ui/widget_kit.h"

namespace kv::ui {

using kv::catalog::tr;

namespace dg = kv::diagnostics_panel;

namespace {

// What the background tasks share. They hold it, so it stays while any of them runs,
// also after the panel is gone; the post gate then drops their results.
struct TaskContext {
    std::shared_ptr<kv::services::NetworkOperations> ops;
    kv::logging::Logger* logger = nullptr;
    std::string lang;
    kv::sysinfo::IdentityInfo identity;
    std::vector<std::string> testHosts;
    dg::PingLogGate pingLog;
    std::shared_ptr<PostGate> post;
};

struct PingRowWidgets {
    StatusIndicator* indicator = nullptr;
    ElidingLabel* name = nullptr;
    QLabel* value = nullptr;
};

// The panel's state and its operations; lives as long as the card (its parent).
class DiagnosticsPanel : public QObject {
  public:
    DiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                     kv::logging::Logger& logger, const PanelServices& services, QWidget* card)
        : QObject(card),
          lang_(lang),
          tasks_(services.maxTasksPerKind),
          ctx_(std::make_shared<TaskContext>()) {
        ctx_->ops = services.network;
        ctx_->logger = &logger;
        ctx_->lang = lang;
        ctx_->testHosts = cfg.DNS.TestHosts;
        ctx_->post = std::make_shared<PostGate>(this);
    }

    ~DiagnosticsPanel() override { ctx_->post->close(); }

    QWidget* buildBanner() {
        banner_ = new StatusBanner(tr_("diag_status_collecting"));
        return banner_;
    }

    QWidget* buildIdentity(const kv::sysinfo::IdentityInfo& identity, QWidget* w) {
        ctx_->identity = identity;
        const dg::IdentityLines lines = dg::identityLines(identity, lang_);
        FormGrid form;
        const std::string user = identity.LoggedInUser;
        const std::string domain = identity.DomainName;
        form.addRow(toQString(lines.user.caption), toQString(lines.user.value), false,
                    newCopyButton([user] { return user; }, w));
        form.addRow(toQString(lines.domainJoined.caption), toQString(lines.domainJoined.value),
                    false);
        form.addRow(toQString(lines.domain.caption), toQString(lines.domain.value), false,
                    newCopyButton([domain] { return domain; }, w));
        if (lines.directory) {
            directoryValue_ = form.addRow(toQString(lines.directory->caption),
                                          toQString(lines.directory->value), false);
            directoryValue_->setObjectName("directoryValue");
        }
        ctx_->logger->Info("identity_info", dg::identityInfoFields(identity));
        if (identity.DomainJoined || identity.AzureADJoined) {
            startOnceShown([this] { refreshDC(); });
        }
        return form.widget();
    }

    QWidget* buildNetwork(QWidget* w) {
        FormGrid form;
        auto* copy = newCopyButton([this] { return outboundValue_->text().toStdString(); }, w);
        outboundValue_ = form.addRow(tr_("diag_outbound_key"), tr_("diag_resolving"), true, copy);
        outboundValue_->setObjectName("outboundValue");
        connectionValue_ = form.addRow(tr_("diag_conn_key"), tr_("diag_resolving"), false);
        connectionValue_->setObjectName("connectionValue");
        startOnceShown([this] { refreshNetwork(); });
        return form.widget();
    }

    QWidget* buildPing(const Result<kv::IPAddress>& gateway) {
        auto* content = new QWidget;
        QGridLayout* grid = newGrid(content, 8, 2, 1);
        const auto rows = dg::initialPingRows(gateway, lang_);
        QList<StatusIndicator*> indicators;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            PingRowWidgets& row = pingRows_[i];
            row.indicator = new StatusIndicator;
            row.name = new ElidingLabel(toQString(rows[i].name));
            row.name->setObjectName("pingName");
            row.value = plainTextLabel(new QLabel(toQString(rows[i].value)));
            row.value->setObjectName("pingValue");
            row.value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const int r = static_cast<int>(i);
            grid->addWidget(row.indicator, r, 0);
            grid->addWidget(row.name, r, 1);
            grid->addWidget(row.value, r, 2);
            indicators.append(row.indicator);
        }
        pulse_ = startPulseLoop(indicators, this);
        startOnceShown([this] { updatePing(); });
        return content;
    }

    QWidget* buildDns() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        dnsServers_ = new ElidingLabel(tr_("diag_dns_servers_resolve"));
        dnsServers_->setObjectName("dnsServers");
        dnsServers_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        auto* hostBox = new QWidget;
        hostBox->setObjectName("dnsHosts");
        hostList_ = new QVBoxLayout(hostBox);
        hostList_->setContentsMargins(0, 0, 0, 0);
        hostList_->setSpacing(2);
        layout->addWidget(dnsServers_);
        layout->addWidget(hostBox);
        startOnceShown([this] { refreshDNS(); });
        return content;
    }

    void startSchedule(std::chrono::milliseconds interval) {
        schedule_ = new QTimer(this);
        schedule_->setInterval(static_cast<int>(interval.count()));
        connect(schedule_, &QTimer::timeout, this, [this] {
            refreshNetwork();
            updatePing();
            refreshDC();
        });
        schedule_->start();
    }

  private:
    // The first measurements start as soon as the event loop runs, in the order of the
    // construction steps: while the window is still being built and shown, the tools
    // they start would only compete with it for the processor.
    void startOnceShown(std::function<void()> routine) {
        QTimer::singleShot(0, this, std::move(routine));
    }

    QString tr_(std::string_view key) const { return toQString(kv::catalog::tr(lang_, key)); }

    // ---- Routines that only start a background task ----

    void refreshNetwork() {
        tasks_.start(kv::services::TaskKind::Network, [ctx = ctx_, self = this] {
            dg::NetworkSnapshot snapshot = dg::readNetwork(*ctx->ops);
            ctx->logger->Info("network_info", dg::networkInfoFields(snapshot));
            ctx->post->post([self, snapshot] { self->showNetwork(snapshot); });
        });
    }

    void updatePing() {
        tasks_.start(kv::services::TaskKind::Ping, [ctx = ctx_, self = this] {
            dg::PingCycle cycle = dg::runPingCycle(*ctx->ops);
            ctx->post->post([self, cycle] { self->showPingCycle(cycle); });
            dg::logPingCycleIfChanged(cycle, ctx->pingLog, *ctx->logger);
        });
    }

    void refreshDC() {
        if (dg::directoryProbeFor(ctx_->identity) == dg::DirectoryProbe::None) {
            return;
        }
        tasks_.start(kv::services::TaskKind::Directory, [ctx = ctx_, self = this] {
            std::optional<dg::DirectoryProbeResult> result =
                dg::probeDirectory(*ctx->ops, ctx->identity);
            if (result) {
                ctx->post->post([self, r = *result] { self->showDirectory(r); });
            }
        });
    }

    void refreshDNS() {
        tasks_.start(kv::services::TaskKind::Dns, [ctx = ctx_, self = this] {
            dg::DnsCheck check = dg::runDnsCheck(*ctx->ops, ctx->testHosts);
            ctx->post->post([self, check] { self->showDns(check); });
        });
    }

    // ---- Display functions, run on the UI thread ----

    void showNetwork(const dg::NetworkSnapshot& snapshot) {
        outboundValue_->setFullText(toQString(dg::outboundText(snapshot.outbound, lang_)));
        connectionValue_->setFullText(toQString(kv::services::connectionText(snapshot.connection)));
    }

    void showPingCycle(const dg::PingCycle& cycle) {
        const auto rows = dg::pingRows(cycle, lang_);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            pingRows_[i].indicator->setLevel(rows[i].level);
            pingRows_[i].name->setFullText(toQString(rows[i].name));
            pingRows_[i].value->setText(toQString(rows[i].value));
        }
        status_.pingShown(cycle.level);
        recomputeOverallStatus();
    }

    void showDirectory(const dg::DirectoryProbeResult& result) {
        if (directoryValue_ != nullptr) {
            directoryValue_->setFullText(toQString(dg::directoryLine(result, lang_).value));
        }
    }

    void showDns(const dg::DnsCheck& check) {
        dnsServers_->setFullText(toQString(dg::dnsServersText(check.servers, lang_)));
        clearLayout(hostList_);
        for (const std::string& line : dg::dnsHostLines(check.hosts, lang_)) {
            auto* label = new ElidingLabel(toQString(line));
            label->setObjectName("dnsHost");
            hostList_->addWidget(label);
        }
        status_.dnsShown(dg::dnsLevel(check));
        recomputeOverallStatus();
        ctx_->logger->Info("dns_check", dg::dnsCheckFields(check));
    }

    void recomputeOverallStatus() {
        const dg::statusLevel level = status_.bannerLevel();
        setStatus(level, tr_(dg::bannerMessageKey(level)));
    }

    void setStatus(dg::statusLevel level, const QString& message) {
        banner_->setStatus(level, message);
    }

    const std::string lang_;
    dg::PanelStatus status_;
    kv::services::BackgroundTasks tasks_;
    std::shared_ptr<TaskContext> ctx_;

    StatusBanner* banner_ = nullptr;
    ElidingLabel* directoryValue_ = nullptr;
    ElidingLabel* outboundValue_ = nullptr;
    ElidingLabel* connectionValue_ = nullptr;
    std::array<PingRowWidgets, 4> pingRows_{};
    ElidingLabel* dnsServers_ = nullptr;
    QVBoxLayout* hostList_ = nullptr;
    QTimer* pulse_ = nullptr;
    QTimer* schedule_ = nullptr;
};

}  // namespace

QWidget* NewDiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                             kv::logging::Logger& logger, QWidget* w,
                             const PanelServices& services) {
    std::shared_ptr<kv::services::StartupFacts> startup =
        services.startup ? services.startup : kv::services::StartupFacts::begin(services.network);

    auto* content = new QWidget;
    content->setObjectName("diagnosticsContent");
    QWidget* card = newCard(toQString(tr(lang, "diag_title")), content);
    auto* panel = new DiagnosticsPanel(cfg, lang, logger, services, card);
    panel->setObjectName("diagnosticsPanel");

    QWidget* banner = panel->buildBanner();
    QWidget* identity = panel->buildIdentity(startup->identity(), w);
    QWidget* network = panel->buildNetwork(w);
    QWidget* ping = panel->buildPing(startup->gateway());
    panel->startSchedule(services.tickInterval);
    QWidget* dns = panel->buildDns();

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto section = [&](std::string_view titleKey, QWidget* body) {
        layout->addWidget(newSeparator());
        layout->addWidget(newSectionTitle(toQString(tr(lang, titleKey))));
        layout->addWidget(body);
    };
    layout->addWidget(banner);
    section("diag_identity_title", identity);
    section("diag_network_title", network);
    section("diag_ping_title", ping);
    section("diag_dns_title", dns);
    alignCaptions(content);
    return card;
}

}  // namespace kv::ui
