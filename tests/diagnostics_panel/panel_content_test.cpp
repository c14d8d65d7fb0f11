/*
 * Checks what the diagnostics panel shows and logs, using made-up measurements instead of a real
 * network. The model tests hand finished results to a PanelModel through its show methods and read
 * sections, banner and ping history back from content(). The check tests run the bodies found in
 * panelChecks() against a FakeNetwork: a body measures through the context and posts a
 * ContentChange, and the model moves only when the test applies that change. Order matters
 * throughout, because a model keeps what it was shown earlier and one context is shared by
 * successive checks.
 */
#include "diagnostics_panel/panel_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "diagnostics_panel/panel_checks.h"
#include "fake_network.h"
#include "support/log_capture.h"

namespace kv::diagnostics_panel {
namespace {

using namespace std::chrono_literals;
using kv::services::testing::FakeAnswers;
using kv::services::testing::FakeNetwork;

const kv::sysinfo::IdentityInfo kWorkgroup{"alice", false, "", false};
const kv::sysinfo::IdentityInfo kDomain{"LAB\\alice", true, "LAB", false};

// Keeps order and count but drops names and copy texts, so one comparison catches a missing, extra
// or misplaced line as well as a wrong text.
std::vector<std::string> values(const ContentSection& section) {
    std::vector<std::string> out;
    for (const ContentLine& line : section.lines) {
        out.push_back(line.value);
    }
    return out;
}

// Gives all four targets the same outcome: red means no success, yellow 200 ms, other levels 20
// ms. The level is also stored directly, so the banner tests don't depend on it being worked out
// from the results.
PingCycle cycleOf(statusLevel level) {
    PingCycle cycle;
    for (auto& result : cycle.results) {
        result.Success = level != statusRed;
        result.AvgRTT = std::chrono::milliseconds(level == statusYellow ? 200 : 20);
    }
    cycle.level = level;
    return cycle;
}

TEST(PanelModelTest, StartsFromTheStartUpFactsWithEverythingElseWaiting) {
    // The gateway is passed as an Error here, which is why the fourth ping row already reads "not
    // detected" below while the other three still wait with "…".
    const PanelModel model(kDomain, Error("no default route"), "en");
    const PanelContent& c = model.content();
    EXPECT_EQ(c.bannerLevel, statusUnknown);
    EXPECT_EQ(c.bannerText, "Collecting data…");
    ASSERT_EQ(c.sections.size(), 4u);
    EXPECT_EQ(c.sections[identitySection].title, "Identity");
    EXPECT_EQ(c.sections[pingSection].shape, SectionShape::Indicators);
    EXPECT_EQ(c.sections[dnsSection].shape, SectionShape::Lines);

    // The copy buttons copy the raw facts, not the caption's text.
    const auto& identity = c.sections[identitySection].lines;
    // ASSERT rather than EXPECT, because the lines below index up to identity[3] and must not run
    // on a shorter list.
    ASSERT_EQ(identity.size(), 4u) << "a domain computer has a directory line";
    EXPECT_EQ(identity[0].copyText, "LAB\\alice");
    EXPECT_EQ(identity[1].copyText, std::nullopt);
    EXPECT_EQ(identity[2].copyText, "LAB");
    EXPECT_EQ(identity[3].name, "directoryValue");

    EXPECT_EQ(values(c.sections[networkSection]),
              (std::vector<std::string>{"resolving…", "resolving…"}));
    EXPECT_EQ(values(c.sections[pingSection]),
              (std::vector<std::string>{"…", "…", "…", "not detected"}));
    EXPECT_EQ(values(c.sections[dnsSection]), std::vector<std::string>{"resolving…"});

    EXPECT_EQ(
        PanelModel(kWorkgroup, Error("x"), "en").content().sections[identitySection].lines.size(),
        3u)
        << "no directory line in a workgroup";
}

// The banner stays grey until both the ping cycle and the DNS check were shown, then
// takes the worse of the two.
TEST(PanelModelTest, BannerWaitsForPingAndDnsThenShowsTheWorse) {
    const DnsCheck goodDns{{{"10.0.0.53", true}}, {{"example.com", true}}};
    // One of two hosts fails while the server answers, which counts as yellow and not red: "dns
    // worse" below pairs it with a green ping cycle and expects a yellow banner.
    const DnsCheck someHostsFail{{{"10.0.0.53", true}},
                                 {{"a.example", true}, {"b.example", false}}};
    // Each case is a list of steps in the order they are shown, so both arrival orders are
    // covered. The lambdas hold goodDns and someHostsFail by reference, so those two must outlive
    // the table.
    const struct {
        const char* name;
        std::vector<std::function<void(PanelModel&)>> steps;
        statusLevel banner;
    } cases[] = {
        {"ping only",
         {[](PanelModel& m) { m.showPingCycle(cycleOf(statusGreen)); }},
         statusUnknown},
        {"dns only", {[&](PanelModel& m) { m.showDns(goodDns); }}, statusUnknown},
        {"both good",
         {[](PanelModel& m) { m.showPingCycle(cycleOf(statusGreen)); },
          [&](PanelModel& m) { m.showDns(goodDns); }},
         statusGreen},
        {"dns worse",
         {[&](PanelModel& m) { m.showDns(someHostsFail); },
          [](PanelModel& m) { m.showPingCycle(cycleOf(statusGreen)); }},
         statusYellow},
        {"latest ping counts",
         {[](PanelModel& m) { m.showPingCycle(cycleOf(statusRed)); },
          [&](PanelModel& m) { m.showDns(goodDns); },
          [](PanelModel& m) { m.showPingCycle(cycleOf(statusGreen)); }},
         statusGreen},
    };
    for (const auto& c : cases) {
        // A fresh model per case, as results left from an earlier case would let "ping only" or
        // "dns only" reach a coloured banner.
        PanelModel model(kWorkgroup, *kv::IPAddress::parse("10.0.0.1"), "en");
        for (const auto& step : c.steps) {
            step(model);
        }
        EXPECT_EQ(model.content().bannerLevel, c.banner) << c.name;
        // The text must be there even while the level is still unknown.
        EXPECT_EQ(model.content().bannerText.empty(), false) << c.name;
    }
}

TEST(PanelModelTest, MeasurementsReplaceTheirLines) {
    PanelModel model(kDomain, *kv::IPAddress::parse("10.0.0.1"), "en");

    // The prefix length 24 is shown as "/24" and the hardware address in brackets. The empty
    // strings in the connection part leave no gap or stray separator in the second line: only
    // name, speed and duplex appear.
    const NetworkSnapshot snapshot{
        kv::netdiag::OutboundInterfaceInfo{*kv::IPAddress::parse("10.0.0.5"), 24,
                                           "aa:bb:cc:dd:ee:ff"},
        {kv::netdiag::ConnectionType::Ethernet, "eth0", "", "1 Gbps", "", "FDX"}};
    model.showNetwork(snapshot);
    const auto& network = model.content().sections[networkSection].lines;
    EXPECT_EQ(network[0].value, "10.0.0.5/24  (aa:bb:cc:dd:ee:ff)");
    EXPECT_EQ(network[0].copyText, network[0].value) << "the copy button follows the shown address";
    EXPECT_EQ(network[1].value, "Ethernet (eth0) — 1 Gbps, FDX");

    // A second check with fewer hosts leaves no line of the first behind.
    model.showDns({{{"10.0.0.53", true}}, {{"a.example", true}, {"b.example", false}}});
    // The first check fills one server line and two host lines, the second needs only two in
    // total. An empty server list still keeps its line, as "not detected", so the host line stays
    // second.
    model.showDns({{}, {{"c.example", true}}});
    EXPECT_EQ(values(model.content().sections[dnsSection]),
              (std::vector<std::string>{"not detected", "c.example: OK"}));

    // A successful probe joins three facts in one line: a rating, the 12 ms in brackets and the
    // controller's name.
    ControllerProbeResult controller;
    controller.ping.Success = true;
    controller.ping.AvgRTT = std::chrono::milliseconds(12);
    controller.fqdn = std::string("dc1.lab.example");
    model.showDirectory(controller);
    EXPECT_EQ(model.content().sections[identitySection].lines[3].value,
              "Good (12 ms) — dc1.lab.example");

    // A probe result for a computer without a directory line changes nothing.
    PanelModel workgroup(kWorkgroup, Error("x"), "en");
    // There is no fourth line to write to here, so showDirectory must neither index it nor append
    // one.
    workgroup.showDirectory(controller);
    EXPECT_EQ(workgroup.content().sections[identitySection].lines.size(), 3u);
}

// A cycle started `at` after the clock's epoch in which Microsoft, Google, Cloudflare and
// the gateway answered in the given milliseconds (a negative time: no answer). Without
// `gateway` the cycle found none.
PingCycle timedCycle(std::chrono::seconds at, std::array<int, 4> ms, bool gateway = true) {
    PingCycle cycle;
    cycle.started = HistoryClock::time_point{} + at;
    bool failed = false, slow = false;
    for (std::size_t i = 0; i < 4; ++i) {
        // The sign carries the outcome: -1 becomes a failed ping with a time of 0 ms, as the clamp
        // in the next line keeps negative times out of the result.
        cycle.results[i].Success = ms[i] >= 0;
        cycle.results[i].AvgRTT = std::chrono::milliseconds(std::max(ms[i], 0));
        // Without a gateway the fourth value has no say in the level, yet its result is still
        // filled in. A cycle made with gateway = false can therefore hold a successful fourth
        // result, which the history must ignore because cycle.gateway is empty.
        if (i < 3 || gateway) {
            failed = failed || ms[i] < 0;
            slow = slow || ms[i] >= 150;
        }
    }
    if (gateway) {
        cycle.gateway = gatewayTarget("10.20.0.1");
    }
    // A failure outranks a slow answer: {-1, 18, 120, 2} is red, {200, 20, 40, 1} would be yellow.
    cycle.level = failed ? statusRed : slow ? statusYellow : statusGreen;
    return cycle;
}

// The ping rows' history in the content: each row's points, one scale for all four from
// the longest answer of any row, and each row's summary, as the cycles are shown.
TEST(PanelModelTest, PingCyclesFillTheRowsHistoryOnOneScale) {
    PanelModel model(kWorkgroup, *kv::IPAddress::parse("10.20.0.1"), "en");
    // Held as a reference across the showPingCycle calls below, so the later expectations see each
    // update without asking for the content again. Before the first cycle the scale already has
    // its starting value of 10 ms.
    const PingHistoryContent& h = model.content().pingHistory;
    EXPECT_TRUE(model.latencySummaries().empty()) << "nothing to hand on before a cycle";
    EXPECT_EQ(h.scaleMs, 10);
    EXPECT_EQ(h.scaleText, "scale 0–10 ms");
    EXPECT_EQ(h.summaryLines[rowGoogle], "Google: last 10 min: no pings yet");
    EXPECT_TRUE(h.traces[rowMicrosoft].empty());

    model.showPingCycle(timedCycle(0s, {30, 20, 40, 1}));
    EXPECT_EQ(h.scaleMs, 50) << "the longest answer, 40 ms, on the shared scale";
    // The gateway time of 2 ms is given but the cycle has no gateway, so it must not show up in
    // the gateway's history. The 120 ms from Cloudflare no longer fits the 50 ms scale and raises
    // it to 200.
    model.showPingCycle(timedCycle(6s, {-1, 18, 120, 2}, false));
    // Arrives last, started between the two.
    model.showPingCycle(timedCycle(3s, {25, -1, 60, 3}));

    EXPECT_EQ(h.scaleMs, 200);
    EXPECT_EQ(h.scaleText, "scale 0–200 ms");
    // The end follows the latest start, 6 s, and not the cycle shown last, which started at 3 s.
    EXPECT_EQ(h.end, HistoryClock::time_point{} + 6s);
    EXPECT_EQ(h.window, kHistoryWindow);
    // Points are ordered by start time although the 3 s cycle came last, and the failed ping stays
    // in as a point with 0 ms.
    const std::vector<LatencyPoint> microsoft = {
        {HistoryClock::time_point{} + 0s, true, 30},
        {HistoryClock::time_point{} + 3s, true, 25},
        {HistoryClock::time_point{} + 6s, false, 0},
    };
    EXPECT_EQ(h.traces[rowMicrosoft], microsoft);
    EXPECT_EQ(h.traces[rowGateway].size(), 2u) << "the cycle without a gateway adds no point";

    // Averages cover answered pings only and drop the fraction: Microsoft (30 + 25) / 2 = 27.5
    // gives 27, Cloudflare (40 + 120 + 60) / 3 = 73.3 gives 73. A failed ping counts in the total,
    // hence "2 of 3", while the gateway has just two pings because one cycle had none.
    const std::array<std::string, 4> lines = {
        "Microsoft: last 10 min: answered 2 of 3, min / avg / max 25 / 27 / 30 ms",
        "Google: last 10 min: answered 2 of 3, min / avg / max 18 / 19 / 20 ms",
        "Cloudflare: last 10 min: answered 3 of 3, min / avg / max 40 / 73 / 120 ms",
        "Gateway: last 10 min: answered 2 of 2, min / avg / max 1 / 2 / 3 ms",
    };
    EXPECT_EQ(h.summaryLines, lines);
    // The same text as in summaryLines but without the row's name in front.
    EXPECT_EQ(h.summaries[rowGateway],
              "last 10 min: answered 2 of 2, min / avg / max 1 / 2 / 3 ms");
    // The numbers are pings sent, pings answered, then minimum, average and maximum in ms.
    EXPECT_EQ(model.latencySummaries()[rowCloudflare],
              (kv::services::LatencySummary{"Cloudflare", 3, 3, 40, 73, 120}));

    // The rows show the cycle shown last, the late one; the history keeps all three.
    EXPECT_EQ(values(model.content().sections[pingSection]),
              (std::vector<std::string>{"25 ms", "no response", "60 ms", "3 ms"}));

    // With no answer at all the minimum, average and maximum are left out, and the scale stays at
    // its starting 10 ms.
    PanelModel czech(kWorkgroup, *kv::IPAddress::parse("10.20.0.1"), "cs");
    czech.showPingCycle(timedCycle(0s, {-1, -1, -1, -1}));
    EXPECT_EQ(czech.content().pingHistory.summaryLines[rowMicrosoft],
              "Microsoft: posledních 10 min: odpovědí 0 z 1");
    EXPECT_EQ(czech.content().pingHistory.scaleText, "měřítko 0–10 ms");
}

// Runs a check's body on this thread; the changes it posts are kept, in order.
struct CheckRun {
    std::vector<ContentChange> posted;
    void run(const PanelCheck& check, CheckContext& context) {
        // The callback holds this CheckRun by address, so the object must live for as long as the
        // check may post.
        check.run(context, [this](ContentChange change) { posted.push_back(std::move(change)); });
    }
};

// Throws for a kind without a check, so a test stops there instead of going on with a wrong one.
// The result refers into the list from panelChecks() and is not a copy.
const PanelCheck& checkOf(kv::services::TaskKind kind) {
    for (const PanelCheck& check : panelChecks()) {
        if (check.kind == kind) {
            return check;
        }
    }
    throw std::logic_error("no such check");
}

TEST(PanelChecksTest, EachCheckMeasuresPostsItsChangeAndLogsWhereTheRecordBelongs) {
    using kv::services::TaskKind;
    kv::testing::LogCapture log;
    // One context serves all the checks below, so what one of them leaves behind is seen by the
    // next.
    auto context = std::make_shared<CheckContext>();
    context->ops = std::make_shared<FakeNetwork>();
    context->logger = log.shared();
    context->lang = "en";
    context->identity = FakeAnswers{}.identity;
    context->testHosts = {"example.com"};
    PanelModel model(context->identity, *kv::IPAddress::parse("10.20.0.1"), "en");

    // The network record is written where it is measured, before anything is shown.
    CheckRun network;
    network.run(checkOf(TaskKind::Network), *context);
    ASSERT_EQ(network.posted.size(), 1u);
    EXPECT_EQ(log.lines("network_info").size(), 1u);
    // Applying the change is a separate step: the body gets only the context and the callback,
    // never the model.
    network.posted[0](model);
    EXPECT_EQ(model.content().sections[networkSection].lines[0].value,
              "10.20.0.2/24  (02:00:0a:14:00:02)");

    // The DNS record is written once the check is shown, not before.
    CheckRun dns;
    dns.run(checkOf(TaskKind::Dns), *context);
    ASSERT_EQ(dns.posted.size(), 1u);
    EXPECT_TRUE(log.lines("dns_check").empty());
    dns.posted[0](model);
    EXPECT_EQ(log.lines("dns_check").size(), 1u);
    EXPECT_EQ(values(model.content().sections[dnsSection]),
              (std::vector<std::string>{"Servers: 10.20.0.53 (OK)", "example.com: OK"}));

    // A ping cycle is logged once per level.
    for (int i = 0; i < 2; ++i) {
        CheckRun ping;
        ping.run(checkOf(TaskKind::Ping), *context);
        ASSERT_EQ(ping.posted.size(), 1u);
        ping.posted[0](model);
    }
    EXPECT_EQ(log.lines("ping_cycle").size(), 1u);
    // Green is reached only because the DNS change was applied to this same model above; ping
    // alone would leave the banner grey.
    EXPECT_EQ(model.content().bannerLevel, statusGreen);

    // The directory probe applies to a joined computer only.
    const PanelCheck& directory = checkOf(TaskKind::Directory);
    EXPECT_FALSE(directory.applies(*context)) << "the lab computer is in a workgroup";
    // applies() reads the identity at the time of the call, so changing the context is enough to
    // switch its answer.
    context->identity = kDomain;
    EXPECT_TRUE(directory.applies(*context));
}

// Each shown cycle hands the rows' summaries on for the report: what the model says after
// the cycle, not before it; without a place to hand them to, the cycle is shown alone.
TEST(PanelChecksTest, ShownPingCycleHandsTheRowsSummariesOn) {
    using kv::services::TaskKind;
    kv::testing::LogCapture log;
    auto fake = std::make_shared<FakeNetwork>();
    // Times are set per host, and the host listed as silent gives no answer. The gateway is found
    // under its address, 10.20.0.1.
    fake->change([](FakeAnswers& a) {
        a.pingTimes = {{"www.microsoft.com", 40ms}, {"8.8.8.8", 12ms}, {"10.20.0.1", 2ms}};
        a.silentHosts = {"1.1.1.1"};
    });
    // The second pass leaves recentLatency unset; showing the cycle must still work and fill the
    // model's own summaries.
    for (const bool handedOn : {true, false}) {
        auto context = std::make_shared<CheckContext>();
        context->ops = fake;
        context->logger = log.shared();
        context->lang = "en";
        if (handedOn) {
            context->recentLatency = std::make_shared<kv::services::RecentLatency>();
        }
        PanelModel model(context->identity, *kv::IPAddress::parse("10.20.0.1"), "en");
        CheckRun ping;
        ping.run(checkOf(TaskKind::Ping), *context);
        ASSERT_EQ(ping.posted.size(), 1u);
        if (handedOn) {
            EXPECT_TRUE(context->recentLatency->read().empty()) << "nothing before it is shown";
        }
        ping.posted[0](model);
        // With one ping per row, minimum, average and maximum coincide. Cloudflare counts one ping
        // sent and none answered, with zeros for its times.
        const std::vector<kv::services::LatencySummary> expected = {
            {"Microsoft", 1, 1, 40, 40, 40},
            {"Google", 1, 1, 12, 12, 12},
            {"Cloudflare", 1, 0, 0, 0, 0},
            {"Gateway", 1, 1, 2, 2, 2},
        };
        EXPECT_EQ(model.latencySummaries(), expected);
        if (handedOn) {
            EXPECT_EQ(context->recentLatency->read(), expected);
        }
    }
}

TEST(PanelChecksTest, OnlyTheDnsCheckRunsOnceAndEachKindHasOneCheck) {
    std::set<kv::services::TaskKind> kinds;
    for (const PanelCheck& check : panelChecks()) {
        // insert() reports false in second when the kind is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(kinds.insert(check.kind).second) << "two checks share a task kind";
        EXPECT_EQ(check.repeats, check.kind != kv::services::TaskKind::Dns);
    }
}

}  // namespace
}  // namespace kv::diagnostics_panel
