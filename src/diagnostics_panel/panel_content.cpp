/*
 * Turns facts and measurement results into the texts, levels and traces of one PanelContent. The
 * constructor builds the four sections with placeholder texts; the show methods later overwrite
 * their lines in place, found by name or by index, so both must agree with what the builders
 * created. A ping cycle feeds the rows, the banner's status and the history, and a DNS check feeds
 * its own section and the same status. Network and directory results leave the banner alone.
 */
#include "diagnostics_panel/panel_content.h"

#include "catalog/i18n.h"
#include "services/connection_text.h"

namespace kv::diagnostics_panel {

namespace {

using kv::catalog::tr;

ContentLine formLine(std::string name, const CaptionedLine& text, bool monospace = false) {
    ContentLine line;
    line.name = std::move(name);
    line.caption = text.caption;
    line.value = text.value;
    line.monospace = monospace;
    return line;
}

// All ping rows get the same name, so a look-up by name would only find the first; showPingCycle
// addresses them by index instead.
ContentLine indicatorLine(const PingRowView& row) {
    ContentLine line;
    line.name = "pingValue";
    line.caption = row.name;
    line.value = row.value;
    line.level = row.level;
    return line;
}

ContentLine textLine(std::string name, std::string value, bool monospace = false) {
    ContentLine line;
    line.name = std::move(name);
    line.value = std::move(value);
    line.monospace = monospace;
    return line;
}

ContentSection newSection(std::string title, SectionShape shape) {
    ContentSection section;
    section.title = std::move(title);
    section.shape = shape;
    return section;
}

ContentSection identityContent(const kv::sysinfo::IdentityInfo& identity, std::string_view lang) {
    const IdentityLines lines = identityLines(identity, lang);
    ContentSection section = newSection(tr(lang, "diag_identity_title"), SectionShape::Form);
    ContentLine user = formLine("", lines.user);
    // The copy button gets the identity's own field, not the display text that identityLines made
    // for the row.
    user.copyText = identity.LoggedInUser;
    ContentLine domain = formLine("", lines.domain);
    domain.copyText = identity.DomainName;
    section.lines = {user, formLine("", lines.domainJoined), domain};
    // The directory line exists only when identityLines supplies one; showDirectory copes with its
    // absence.
    if (lines.directory) {
        section.lines.push_back(formLine("directoryValue", *lines.directory));
    }
    return section;
}

ContentSection networkContent(std::string_view lang) {
    const std::string resolving = tr(lang, "diag_resolving");
    ContentSection section = newSection(tr(lang, "diag_network_title"), SectionShape::Form);
    ContentLine outbound =
        formLine("outboundValue", {tr(lang, "diag_outbound_key"), resolving}, true);
    // Having copyText from the start gives the line its button before the first snapshot; until
    // then it copies the "resolving" text.
    outbound.copyText = resolving;
    section.lines = {outbound, formLine("connectionValue", {tr(lang, "diag_conn_key"), resolving})};
    return section;
}

ContentSection pingContent(const Result<kv::IPAddress>& gateway, std::string_view lang) {
    ContentSection section = newSection(tr(lang, "diag_ping_title"), SectionShape::Indicators);
    section.captionName = "pingName";
    // This creates one line per PingRow, in that order, and showPingCycle relies on those four
    // lines being there.
    for (const PingRowView& row : initialPingRows(gateway, lang)) {
        section.lines.push_back(indicatorLine(row));
    }
    return section;
}

// The name of a row's target in its history: the gateway row keeps one name whatever
// address the gateway has.
std::string historyName(std::size_t row) {
    return row < kv::services::kInternetTargetNames.size()
               ? std::string(kv::services::kInternetTargetNames[row])
               : std::string("Gateway");
}

ContentSection dnsContent(std::string_view lang) {
    ContentSection section = newSection(tr(lang, "diag_dns_title"), SectionShape::Lines);
    section.listName = "dnsHosts";
    // The servers line must stay first: showDns keeps index 0 and rebuilds what follows it.
    section.lines = {textLine("dnsServers", tr(lang, "diag_dns_servers_resolve"), true)};
    return section;
}

}  // namespace

PanelModel::PanelModel(const kv::sysinfo::IdentityInfo& identity,
                       const Result<kv::IPAddress>& gateway, std::string lang)
    : lang_(std::move(lang)) {
    // The `lang` parameter has been moved from, so the texts here have to read lang_.
    content_.bannerText = tr(lang_, "diag_status_collecting");
    // The order must match PanelSection, whose values are used as indexes into this vector.
    content_.sections = {identityContent(identity, lang_), networkContent(lang_),
                         pingContent(gateway, lang_), dnsContent(lang_)};
    // Fills the scale text and the summaries from the still empty history, so they are set before
    // any cycle arrives.
    showHistory();
}

// Returns the first match. The pointer leads into the section's vector, so it must not be kept
// across a change that adds or removes lines.
ContentLine* PanelModel::line(PanelSection section, std::string_view name) {
    for (ContentLine& l : content_.sections[section].lines) {
        if (l.name == name) {
            return &l;
        }
    }
    return nullptr;
}

void PanelModel::showNetwork(const NetworkSnapshot& snapshot) {
    // networkContent creates both lines under exactly these names and no method removes them, so
    // the look-ups here find them. Renaming one there means renaming it here.
    ContentLine* outbound = line(networkSection, "outboundValue");
    outbound->value = outboundText(snapshot.outbound, lang_);
    // Kept equal to the value, so the button copies the text on display.
    outbound->copyText = outbound->value;
    line(networkSection, "connectionValue")->value =
        kv::services::connectionText(snapshot.connection);
}

void PanelModel::showPingCycle(const PingCycle& cycle) {
    std::vector<ContentLine>& lines = content_.sections[pingSection].lines;
    const auto rows = pingRows(cycle, lang_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines[i] = indicatorLine(rows[i]);
    }
    // The status has to take the new level before showBanner reads it; likewise the cycle has to
    // be pushed before showHistory rebuilds the traces from the history.
    status_.pingShown(cycle.level);
    showBanner();
    history_.push(cycle);
    showHistory();
}

std::vector<kv::services::LatencySummary> PanelModel::latencySummaries() const {
    std::vector<kv::services::LatencySummary> summaries;
    if (history_.empty()) {
        return summaries;
    }
    // Follows the order of PingRow, with the gateway last, so index and name belong together.
    for (std::size_t row = 0; row < 4; ++row) {
        summaries.push_back(history_.summary(static_cast<PingRow>(row), historyName(row)));
    }
    return summaries;
}

void PanelModel::showHistory() {
    PingHistoryContent& shown = content_.pingHistory;
    shown.end = history_.newest();
    shown.window = history_.window();
    // One scale comes from the longest answer in the history and is set before the loop; the rows
    // share it, so their traces can be compared by height.
    shown.scaleMs = sharedScaleMs(history_.longestAnswerMs());
    shown.scaleText = historyScaleText(shown.scaleMs, lang_);
    for (std::size_t row = 0; row < shown.traces.size(); ++row) {
        const auto r = static_cast<PingRow>(row);
        shown.traces[row] = history_.target(r).points();
        const std::string name = historyName(row);
        shown.summaries[row] = historySummaryText(history_.summary(r, name), lang_);
        shown.summaryLines[row] = name + ": " + shown.summaries[row];
    }
}

void PanelModel::showDirectory(const DirectoryProbeResult& result) {
    // On a computer whose identity section has no directory line the result is ignored. Otherwise
    // only the value changes and the caption stays.
    if (ContentLine* directory = line(identitySection, "directoryValue")) {
        directory->value = directoryLine(result, lang_).value;
    }
}

void PanelModel::showDns(const DnsCheck& check) {
    std::vector<ContentLine>& lines = content_.sections[dnsSection].lines;
    // Drops the host lines of an earlier check, so that they don't pile up: three hosts give four
    // lines, and showing three hosts again still gives four.
    lines.resize(1);
    lines[0].value = dnsServersText(check.servers, lang_);
    for (std::string& host : dnsHostLines(check.hosts, lang_)) {
        lines.push_back(textLine("dnsHost", std::move(host)));
    }
    status_.dnsShown(dnsLevel(check));
    showBanner();
}

void PanelModel::showBanner() {
    // The message key is derived from the level just stored, so the banner's colour and text can't
    // disagree.
    content_.bannerLevel = status_.bannerLevel();
    content_.bannerText = tr(lang_, bannerMessageKey(content_.bannerLevel));
}

}  // namespace kv::diagnostics_panel
