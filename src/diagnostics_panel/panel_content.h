#pragma once
// What the diagnostics panel shows, as plain values: the banner and the identity,
// network, ping and DNS sections with their lines. The model starts them from the facts
// found at start-up and changes them as measurements finish; the widgets only draw them.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics_panel/dns_section.h"
#include "diagnostics_panel/identity_section.h"
#include "diagnostics_panel/latency_history.h"
#include "diagnostics_panel/network_section.h"
#include "diagnostics_panel/panel_status.h"
#include "diagnostics_panel/ping_monitor.h"
#include "diagnostics_panel/status_level.h"

namespace kv::diagnostics_panel {

// How a section lays out its lines.
enum class SectionShape {
    Form,        // caption and value in two columns, the values of all forms in one column
    Indicators,  // a level glyph, a name and a right-aligned value per line
    Lines,       // the first line, then a list of further lines below it
};

struct ContentLine {
    std::string name;     // names the value's widget ("outboundValue"); empty: the default
    std::string caption;  // the caption of a form line, the name of an indicator line
    std::string value;
    statusLevel level = statusUnknown;  // indicator lines only
    bool monospace = false;
    // What the line's copy button copies; no button without it.
    std::optional<std::string> copyText;

    friend bool operator==(const ContentLine&, const ContentLine&) = default;
};

struct ContentSection {
    std::string title;
    SectionShape shape = SectionShape::Form;
    std::vector<ContentLine> lines;
    std::string captionName;  // names the name label of each indicator line
    std::string listName;     // names the box of the further lines of a Lines section

    friend bool operator==(const ContentSection&, const ContentSection&) = default;
};

// The sections in display order.
enum PanelSection { identitySection = 0, networkSection, pingSection, dnsSection };

// The ping rows' last ten minutes: a sparkline per row on one shared scale, and a
// summary per row.
struct PingHistoryContent {
    // Each row's points, oldest first, in the window that ends at `end`.
    std::array<std::vector<LatencyPoint>, 4> traces;
    HistoryClock::time_point end;
    HistoryClock::duration window = kHistoryWindow;
    long long scaleMs = sharedScaleMs(0);
    std::string scaleText;  // "scale 0–50 ms"
    // Per row, its summary ("last 10 min: answered …") and the line below the rows that
    // names the row's target before it.
    std::array<std::string, 4> summaries;
    std::array<std::string, 4> summaryLines;

    friend bool operator==(const PingHistoryContent&, const PingHistoryContent&) = default;
};

struct PanelContent {
    statusLevel bannerLevel = statusUnknown;
    std::string bannerText;
    std::vector<ContentSection> sections;
    PingHistoryContent pingHistory;
};

// The panel's content and the rule of its banner. Not thread-safe: the panel changes it
// on the UI thread only.
class PanelModel {
  public:
    // The content before any measurement: the identity found at start-up, "resolving"
    // texts, the ping rows waiting (the gateway row named after `gateway`).
    PanelModel(const kv::sysinfo::IdentityInfo& identity, const Result<kv::IPAddress>& gateway,
               std::string lang);

    const PanelContent& content() const { return content_; }

    void showNetwork(const NetworkSnapshot& snapshot);
    // The cycle's rows, and its points added to the rows' history.
    void showPingCycle(const PingCycle& cycle);
    void showDirectory(const DirectoryProbeResult& result);
    void showDns(const DnsCheck& check);

    // Each row's summary of the last ten minutes, in row order ("Microsoft", "Google",
    // "Cloudflare", "Gateway"); empty before the first cycle was shown.
    std::vector<kv::services::LatencySummary> latencySummaries() const;

  private:
    // The line named `name` of `section`; nullptr when the section has none.
    ContentLine* line(PanelSection section, std::string_view name);
    void showBanner();
    void showHistory();

    std::string lang_;
    PanelStatus status_;
    PanelContent content_;
    LatencyHistory history_;
};

}  // namespace kv::diagnostics_panel
