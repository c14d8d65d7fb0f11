/*
 * Runs the diagnostics panel against a FakeNetwork whose answers can be changed while the panel
 * lives, and reads the outcome from widgets found by object name and from the JSON log.
 * Measurements run in background tasks and reach the labels through the event loop, so the tests
 * wait for a text or level before they compare. PanelUnderTest bundles the window, logger, network
 * and panel; two tests build the panel by hand, one for the program's own schedule and one for a
 * logger of its own. In both setups the panel goes before the remaining tasks are finished.
 */
#include "ui/diagnostics_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "panel_test_support.h"
#include "ui/eliding_label.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using namespace std::chrono_literals;
namespace dg = kv::diagnostics_panel;
using testing::FakeAnswers;
using testing::FakeNetwork;
using testing::threadCount;

// A panel under test with its window, logger and stand-in network. The destructor
// removes the panel first, then lets every background task end.
class PanelUnderTest {
  public:
    // The tick is the interval of the panel's schedule. At 3000 ms a short test sees little more
    // than the first measurements; 40 or 20 ms gives many cycles within a second. Each test host
    // becomes one line of the DNS section.
    explicit PanelUnderTest(std::shared_ptr<FakeNetwork> fake, std::string lang = "en",
                            std::chrono::milliseconds tick = 3000ms,
                            std::vector<std::string> testHosts = {"example.com",
                                                                  "intranet.example.com"})
        : fake_(std::move(fake)) {
        kv::config::AppConfig cfg;
        cfg.DNS.TestHosts = std::move(testHosts);
        // Built in the constructor's body, when the window and the logger that the panel uses
        // already exist.
        panel_.reset(NewDiagnosticsPanel(cfg, lang, log_.logger(), &window_,
                                         testing::fakeServices(fake_, tick)));
    }
    ~PanelUnderTest() {
        // While the panel lives, its ticks keep starting tasks, so waiting for the last one makes
        // sense only after the panel is gone. A task that does not end fails the test from here.
        panel_.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake_));
    }

    QWidget* panel() { return panel_.get(); }
    FakeNetwork& fake() { return *fake_; }
    testing::FileLogger& log() { return log_; }

    StatusBanner* banner() {
        return testing::widgetNamed<StatusBanner>(panel_.get(), "statusBanner");
    }
    QString text(const char* name) {
        auto* label = panel_->findChild<QLabel*>(name);
        // A missing label gives "<missing name>" instead of a null access, so the comparison fails
        // and its message says which label was not there.
        return label == nullptr ? QString("<missing %1>").arg(name) : label->text();
    }
    // The texts come in the order of findChildren, which the tests use as the row order: for the
    // ping labels, index 2 is Cloudflare and index 3 the gateway.
    QStringList texts(const char* name) {
        QStringList out;
        for (auto* label : panel_->findChildren<QLabel*>(name)) {
            out << label->text();
        }
        return out;
    }
    QList<StatusIndicator*> indicators() {
        return testing::widgetsNamed<StatusIndicator>(panel_.get(), "statusIndicator");
    }
    // Waits until the banner leaves the collecting look.
    bool waitForBanner(int ms = 5000) {
        return QTest::qWaitFor([this] { return banner()->level() != dg::statusUnknown; }, ms);
    }

  private:
    std::shared_ptr<FakeNetwork> fake_;
    QWidget window_;
    testing::FileLogger log_;
    // Also a child of window_, but declared after it and reset in the destructor, so it is deleted
    // before its parent and leaves the parent's child list in time.
    std::unique_ptr<QWidget> panel_;
};

// Leaves out the alpha and gives "#rrggbb", the form in which the tests compare colors.
QString colorName(const kv::diagnostics_panel::Rgba& c) {
    return QColor(c.r, c.g, c.b).name();
}

TEST(DiagnosticsPanelTest, GreyWhileCollectingThenGreenWithEveryRowFilled) {
    PanelUnderTest t(FakeNetwork::answering());
    ASSERT_NE(t.banner(), nullptr);
    // Nothing has waited yet, so this block sees the panel as it was built, before any answer is
    // shown.
    EXPECT_EQ(t.banner()->level(), dg::statusUnknown);
    EXPECT_EQ(t.banner()->messageLabel()->text(), "Collecting data…");
    EXPECT_EQ(t.banner()->glyphLabel()->text(), "…");
    EXPECT_EQ(t.banner()->background().name(), "#e5e7eb");
    EXPECT_EQ(t.text("outboundValue"), "resolving…");
    EXPECT_EQ(t.text("dnsServers"), "resolving…");
    EXPECT_EQ(t.texts("pingValue"), QStringList({"…", "…", "…", "…"}));
    // The gateway's address is already in the name at this point, although its ping is still open.
    EXPECT_EQ(t.texts("pingName"),
              QStringList({"Microsoft", "Google", "Cloudflare", "Gateway (10.20.0.1)"}));
    for (StatusIndicator* indicator : t.indicators()) {
        EXPECT_EQ(indicator->glyph(), "·");
    }

    ASSERT_TRUE(t.waitForBanner());
    EXPECT_EQ(t.banner()->level(), dg::statusGreen);
    EXPECT_EQ(t.banner()->messageLabel()->text(), "All systems operational");
    EXPECT_EQ(t.banner()->glyphLabel()->text(), "✓");
    EXPECT_EQ(t.banner()->background().name(), "#dcfce7");
    EXPECT_EQ(t.banner()->glyphLabel()->palette().color(QPalette::WindowText).name(), "#15803d");
    // 60 ms: yellow on the row scale, green overall.
    EXPECT_EQ(t.texts("pingValue"), QStringList({"60 ms", "60 ms", "60 ms", "60 ms"}));
    for (StatusIndicator* indicator : t.indicators()) {
        EXPECT_EQ(indicator->level(), dg::statusYellow);
        EXPECT_EQ(indicator->glyph(), "~");
    }
    // The outbound line comes from the network refresh, not from the ping and DNS checks behind
    // the banner, so a banner with a result does not prove that this line is filled. It needs a
    // wait of its own.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return t.text("outboundValue") == "10.20.0.2/24  (02:00:0a:14:00:02)"; }, 3000))
        << t.text("outboundValue").toStdString();
    EXPECT_EQ(t.text("connectionValue"), "Ethernet (eth0) — 1 Gbps, FDX");
    EXPECT_EQ(t.text("dnsServers"), "Servers: 10.20.0.53 (OK)");
    EXPECT_EQ(t.texts("dnsHost"), QStringList({"example.com: OK", "intranet.example.com: OK"}));

    auto dns = t.log().linesWithEvent("dns_check");
    ASSERT_EQ(dns.size(), 1u);
    EXPECT_NE(dns[0].find("\"dns_servers\":[{\"address\":\"10.20.0.53\",\"alive\":true}]"),
              std::string::npos)
        << dns[0];
    EXPECT_NE(dns[0].find("\"hosts\":[{\"host\":\"example.com\",\"success\":true},"
                          "{\"host\":\"intranet.example.com\",\"success\":true}]"),
              std::string::npos)
        << dns[0];
    auto network = t.log().linesWithEvent("network_info");
    // At least one, not exactly one: the refresh repeats with every tick, and a slow run may reach
    // the next. The first record is the one checked.
    ASSERT_GE(network.size(), 1u);
    EXPECT_NE(network[0].find("\"outbound_cidr\":\"10.20.0.2/24\""), std::string::npos);
    // On success the error field has to be absent altogether, not merely empty.
    EXPECT_EQ(network[0].find("outbound_error"), std::string::npos);
}

TEST(DiagnosticsPanelTest, EverythingFailingShowsEachSectionsFailureText) {
    PanelUnderTest t(FakeNetwork::failing(), "cs");
    EXPECT_EQ(t.texts("pingName").last(), "Gateway") << "no gateway at construction";
    EXPECT_EQ(t.texts("pingValue").last(), "nedetekováno");
    ASSERT_TRUE(t.waitForBanner());
    EXPECT_EQ(t.banner()->level(), dg::statusRed);
    EXPECT_EQ(t.banner()->messageLabel()->text(), "Zjištěny problémy se sítí");
    EXPECT_EQ(t.banner()->glyphLabel()->text(), "✕");
    // The first three targets were pinged and failed. The gateway was not found, so there was
    // nothing to ping and its row keeps a text of its own, yet its indicator turns red like the
    // others.
    EXPECT_EQ(t.texts("pingValue"), QStringList({"chyba", "chyba", "chyba", "nedetekováno"}));
    for (StatusIndicator* indicator : t.indicators()) {
        EXPECT_EQ(indicator->level(), dg::statusRed);
    }
    // Only the word around it is translated; the error text of the system stays as it is, also in
    // the Czech panel.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return t.text("outboundValue") ==
                   "chyba (dial udp 8.8.8.8:80: connect: network is unreachable)";
        },
        3000));
    EXPECT_EQ(t.text("connectionValue"), "Unknown ()");
    EXPECT_EQ(t.text("dnsServers"), "nenalezeny");

    auto ping = t.log().linesWithEvent("ping_cycle");
    ASSERT_EQ(ping.size(), 1u);
    // gateway_configured tells the missing gateway apart from one that was found but did not
    // answer; gateway_success is false here although no ping was sent to it.
    for (const char* field : {"\"ping_status\":\"bad\"", "\"gateway_configured\":false",
                              "\"gateway_success\":false", "\"google_success\":false"}) {
        EXPECT_NE(ping[0].find(field), std::string::npos) << field << " in " << ping[0];
    }
    auto network = t.log().linesWithEvent("network_info");
    ASSERT_GE(network.size(), 1u);
    EXPECT_NE(network[0].find("\"outbound_error\":\"dial udp 8.8.8.8:80: connect: network is "
                              "unreachable\""),
              std::string::npos);
    EXPECT_NE(network[0].find("\"outbound_ip\":\"\""), std::string::npos);
    EXPECT_NE(network[0].find("\"connection_type\":\"Unknown\""), std::string::npos);
}

TEST(DiagnosticsPanelTest, BannerCombinesPingAndDnsLevels) {
    const struct {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing; each one
        // changes just what its case needs in the fake's default answers.
        void (*setUp)(FakeAnswers&);
        dg::statusLevel level;
        const char* message;
    } cases[] = {
        {"all fast, all resolve", [](FakeAnswers& a) { a.pingTime = 10ms; }, dg::statusGreen,
         "All systems operational"},
        {"one target slow",
         [](FakeAnswers& a) {
             // The other targets stay at the default 60 ms, which is green overall, so this single
             // slow one is what turns the banner yellow.
             a.pingTimes = {{"1.1.1.1", 150ms}};
         },
         dg::statusYellow, "Minor issues detected"},
        {"one test host fails",
         [](FakeAnswers& a) { a.unresolvedHosts = {"intranet.example.com"}; }, dg::statusYellow,
         "Minor issues detected"},
        {"no test host resolves",
         [](FakeAnswers& a) {
             // With both hosts failing the level is red; one of the two, as in the case before,
             // gives yellow.
             a.unresolvedHosts = {"example.com", "intranet.example.com"};
         },
         dg::statusRed, "Network problems detected"},
        {"server not alive", [](FakeAnswers& a) { a.deadDnsServers = {"10.20.0.53"}; },
         dg::statusRed, "Network problems detected"},
        {"Google silent", [](FakeAnswers& a) { a.silentHosts = {"8.8.8.8"}; }, dg::statusRed,
         "Network problems detected"},
        {"gateway silent: a pinged target that fails",
         [](FakeAnswers& a) { a.silentHosts = {"10.20.0.1"}; }, dg::statusRed,
         "Network problems detected"},
        {"no gateway, the rest fast", [](FakeAnswers& a) { a.gateway = kv::Error("none"); },
         dg::statusGreen, "All systems operational"},
    };
    // The last two cases differ in whether there is a gateway at all: one that is found but silent
    // makes the banner red, while one that is not found is left out and the other targets decide.
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeNetwork>(0ms);
        // Changed before the panel exists, so that its very first measurement, the one that ends
        // the collecting look, already sees the case's answers.
        fake->change(c.setUp);
        PanelUnderTest t(fake);
        ASSERT_TRUE(t.waitForBanner()) << c.what;
        EXPECT_EQ(t.banner()->level(), c.level) << c.what;
        EXPECT_EQ(t.banner()->messageLabel()->text().toStdString(), c.message) << c.what;
    }
}

TEST(DiagnosticsPanelTest, PingCycleLoggedOncePerLevelChangeAsTargetsGoSilentAndReturn) {
    PanelUnderTest t(std::make_shared<FakeNetwork>(0ms), "en", 40ms);
    // A ping cycle asks for the gateway once, so the number of these calls is the number of cycles
    // started.
    auto cycles = [&] { return t.fake().calls("DefaultGatewayIP"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cycles() >= 5; }, 5000));
    EXPECT_EQ(t.log().linesWithEvent("ping_cycle").size(), 1u) << "unchanged level, one record";

    t.fake().change([](FakeAnswers& a) { a.silentHosts = {"1.1.1.1"}; });
    // Row 2 is Cloudflare, the target at 1.1.1.1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.texts("pingValue")[2] == "error"; }, 5000));
    EXPECT_EQ(t.banner()->level(), dg::statusRed);
    const int silenced = cycles();
    // Four more cycles at the unchanged red level: a panel that logged every cycle would have
    // written further records by now, and the count of three below would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cycles() >= silenced + 4; }, 5000));

    t.fake().change([](FakeAnswers& a) { a.silentHosts.clear(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.banner()->level() == dg::statusGreen; }, 5000));
    const int restored = cycles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cycles() >= restored + 4; }, 5000));

    auto lines = t.log().linesWithEvent("ping_cycle");
    // Three records for good, bad and good again; the first one counts as a change from the
    // unknown level.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"ping_status\":\"good\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"ping_status\":\"bad\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"cloudflare_success\":false"), std::string::npos);
    EXPECT_NE(lines[2].find("\"ping_status\":\"good\""), std::string::npos);
}

TEST(DiagnosticsPanelTest, GatewayFoundAgainInEveryCycle) {
    PanelUnderTest t(std::make_shared<FakeNetwork>(0ms), "en", 40ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.texts("pingValue")[3] == "60 ms"; }, 5000));
    // The panel started with a gateway. Losing it must clear both the address in the name and the
    // time in the value, so the result of an earlier cycle is not kept.
    t.fake().change([](FakeAnswers& a) { a.gateway = kv::Error("default gateway not found"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.texts("pingValue")[3] == "not detected"; }, 5000));
    EXPECT_EQ(t.texts("pingName")[3], "Gateway");
    EXPECT_EQ(t.indicators()[3]->level(), dg::statusRed);
    // A different address from the one at the start shows that the row follows the latest lookup
    // instead of returning to the old gateway.
    t.fake().change([](FakeAnswers& a) { a.gateway = *kv::IPAddress::parse("10.9.0.1"); });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return t.texts("pingName")[3] == "Gateway (10.9.0.1)"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.texts("pingValue")[3] == "60 ms"; }, 5000));
}

TEST(DiagnosticsPanelTest, IdentityLinesAndTheDirectoryLine) {
    const struct {
        kv::sysinfo::IdentityInfo identity;
        QStringList captions;
        QStringList firstValues;
        QString directoryAfterProbe;  // empty: no directory line
    } cases[] = {
        {{"PC-7\\bob", false, "PC-7", false},
         {"User:", "Domain joined:", "Domain:"},
         {"PC-7\\bob", "false", "PC-7"},
         ""},
        {{"CORP\\alice", true, "corp.example.com", false},
         {"User:", "Domain joined:", "Domain:", "DC:"},
         {"CORP\\alice", "true", "corp.example.com", "resolving…"},
         "Fair (60 ms) — dc1.lab.example"},
        {{"CORP\\alice", true, "corp.example.com", true},
         {"User:", "Domain joined:", "Domain:", "Microsoft login:"},
         {"CORP\\alice", "true", "corp.example.com", "resolving…"},
         "Fair (60 ms) — login.microsoftonline.com"},
    };
    // The last flag of the identity picks the target of the directory line: the domain controller,
    // or the Microsoft login when it is set. A machine outside a domain has no such line.
    for (const auto& c : cases) {
        auto fake = FakeNetwork::answering();
        fake->change([&](FakeAnswers& a) { a.identity = c.identity; });
        PanelUnderTest t(fake);
        QStringList captions = t.texts("caption");
        // The list also holds captions of the sections further down, so it is cut to the length of
        // the expected one. An unwanted fourth line is caught below, where directoryValue must not
        // exist.
        captions = captions.mid(0, c.captions.size());
        EXPECT_EQ(captions, c.captions);
        QStringList values = t.texts("value").mid(0, 3);
        if (c.firstValues.size() == 4) {
            // The directory text has an object name of its own, so it is not among the "value"
            // labels and is added as the fourth. It still reads "resolving…", since nothing has
            // waited for the probe yet.
            values << t.text("directoryValue");
        }
        EXPECT_EQ(values, c.firstValues);
        if (c.directoryAfterProbe.isEmpty()) {
            EXPECT_EQ(t.panel()->findChild<QLabel*>("directoryValue"), nullptr);
            // There is no event to wait for when nothing should happen, so a fixed pause gives an
            // unwanted probe time to start before the calls are counted.
            QTest::qWait(300);
            EXPECT_EQ(t.fake().calls("DomainControllerHost"), 0) << "no probe for a workgroup";
        } else {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return t.text("directoryValue") == c.directoryAfterProbe; }, 5000))
                << t.text("directoryValue").toStdString();
        }
        auto identity = t.log().linesWithEvent("identity_info");
        ASSERT_EQ(identity.size(), 1u);
        EXPECT_NE(identity[0].find(c.identity.DomainJoined ? "\"domain_joined\":true"
                                                           : "\"domain_joined\":false"),
                  std::string::npos);

        auto buttons = t.panel()->findChildren<QPushButton*>("copyButton");
        ASSERT_GE(buttons.size(), 2);
        // Button 0 copies the user and button 1 the domain name; the "Domain joined" line between
        // them has no copy button.
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.identity.LoggedInUser);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.identity.DomainName);
    }
}

TEST(DiagnosticsPanelTest, OutboundCopyGivesTheWholeValueAlsoWhenElided) {
    PanelUnderTest t(FakeNetwork::answering());
    // Narrow enough to cut the outbound text off. The panel has to be shown as well, so that the
    // layout gives the label its real width.
    t.panel()->resize(260, 600);
    t.panel()->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return t.text("outboundValue") == "10.20.0.2/24  (02:00:0a:14:00:02)"; }, 3000));
    auto* value = testing::widgetNamed<ElidingLabel>(t.panel(), "outboundValue");
    ASSERT_NE(value, nullptr);
    EXPECT_LT(value->width(), value->fontMetrics().horizontalAdvance(value->text()))
        << "the test needs the value elided";
    // text() keeps the whole value and only the painted form is shortened; the tooltip offers the
    // full text to the user.
    EXPECT_EQ(value->toolTip(), value->text());
    auto buttons = t.panel()->findChildren<QPushButton*>("copyButton");
    ASSERT_EQ(buttons.size(), 3);  // user, domain, outbound
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "10.20.0.2/24  (02:00:0a:14:00:02)");
}

TEST(DiagnosticsPanelTest, IndicatorsPulseTogetherWithinTheirRange) {
    PanelUnderTest t(FakeNetwork::answering());
    auto indicators = t.indicators();
    ASSERT_EQ(indicators.size(), 4);
    QSet<int> alphas;
    for (int i = 0; i < 8; ++i) {
        // Slightly longer than one tick, so that successive samples normally fall into different
        // steps of the pulse. Requiring three distinct values out of eight leaves room for repeats
        // and late timers.
        QTest::qWait(dg::PulsePhase::kTickMillis + 5);
        const int alpha = indicators[0]->glyphColor().alpha();
        EXPECT_GE(alpha, 159);
        EXPECT_LE(alpha, 255);
        alphas.insert(alpha);
        for (StatusIndicator* indicator : indicators) {
            EXPECT_EQ(indicator->glyphColor().alpha(), alpha) << "one tick for all";
        }
    }
    EXPECT_GE(alphas.size(), 3) << "the alpha moves";
    // A new level shows at full opacity until the next tick.
    indicators[1]->setLevel(dg::statusRed);
    // No event loop runs between setLevel and these checks, so no tick can have changed the alpha
    // again.
    EXPECT_EQ(indicators[1]->glyphColor(), QColor(colorName(dg::colorRed)));
    EXPECT_EQ(indicators[1]->glyphColor().alpha(), 255);
    EXPECT_EQ(indicators[1]->glyph(), "✕");
}

// What a section of the panel's column is: the banner, a separator, a section title with
// its text, or the body of a section, named by the first widget it holds of those that
// tell the sections apart.
QString describe(QWidget* w) {
    // The banner, the separators and the titles have object names; a section's body has none and
    // is recognized by what it contains.
    const QString name = w->objectName();
    if (name == "sectionTitle") {
        return "title: " + static_cast<QLabel*>(w)->text();
    }
    if (!name.isEmpty()) {
        return name;
    }
    // The order matters: a body may hold a "caption" next to the label that identifies it, so
    // "caption" is tried last and stands for the body in which none of the other three was found,
    // the identity section.
    for (const char* inside : {"outboundValue", "pingName", "dnsServers", "caption"}) {
        if (w->findChild<QWidget*>(inside) != nullptr) {
            return QString("body with ") + inside;
        }
    }
    return "?";
}

TEST(DiagnosticsPanelTest, SectionsInTheirOrderUnderTheirTitles) {
    struct Case {
        std::string lang;
        QString card, identity, network, ping, dns;
    } cases[] = {
        {"en", "Support Diagnostics", "Identity", "Network", "Ping Monitoring", "DNS Diagnostics"},
        {"cs", "Diagnostika", "Identita", "Síť", "Sledování odezvy", "DNS diagnostika"},
    };
    for (const Case& c : cases) {
        PanelUnderTest t(FakeNetwork::answering(), c.lang);
        EXPECT_EQ(t.text("cardTitle"), c.card);
        auto* content = t.panel()->findChild<QWidget*>("diagnosticsContent");
        ASSERT_NE(content, nullptr);
        QStringList column;
        for (int i = 0; i < content->layout()->count(); ++i) {
            // Layout items that are not widgets, such as spacing, are skipped and do not count as
            // sections.
            if (QWidget* w = content->layout()->itemAt(i)->widget()) {
                column << describe(w);
            }
        }
        const QStringList want = {
            "statusBanner",
            "separator",
            "title: " + c.identity,
            "body with caption",
            "separator",
            "title: " + c.network,
            "body with outboundValue",
            "separator",
            "title: " + c.ping,
            "body with pingName",
            "separator",
            "title: " + c.dns,
            "body with dnsServers",
        };
        EXPECT_EQ(column, want) << c.lang;
    }
}

TEST(DiagnosticsPanelTest, ScheduleTicksEveryThreeSecondsFirstAfterThree) {
    auto fake = FakeNetwork::answering();
    // The machine has to be in a domain: without one there is no directory probe, and the third
    // count would stay at 0.
    fake->change([](FakeAnswers& a) {
        a.identity = {"CORP\\alice", true, "corp.example.com", false};
    });
    PanelServices services;  // the program's schedule
    services.network = fake;
    // The same identity as in the fake, so the panel shows the directory line from the start and
    // later lookups agree with it.
    services.startup = kv::services::StartupFacts::known(
        {"CORP\\alice", true, "corp.example.com", false}, *kv::IPAddress::parse("10.20.0.1"));
    testing::FileLogger log;
    QWidget window;
    QElapsedTimer since;
    since.start();
    std::unique_ptr<QWidget> panel(
        NewDiagnosticsPanel(kv::config::AppConfig{}, "en", log.logger(), &window, services));
    // The three calls stand for the network refresh, the ping cycle and the directory probe, in
    // this order. Each is made once per run, so the counts can be compared as one array.
    const auto counts = [&] {
        return std::array{fake->calls("DetectConnectionType"), fake->calls("DefaultGatewayIP"),
                          fake->calls("DomainControllerHost")};
    };
    // The first measurements at once, then nothing until the first tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts() == std::array{1, 1, 1}; }, 2000));
    // The clock started before the panel was built, so the time already spent is taken off: after
    // 40 ms this waits 2660 ms. A run that is already late waits 0.
    QTest::qWait(std::max<int>(0, 2700 - static_cast<int>(since.elapsed())));
    EXPECT_EQ(counts(), (std::array{1, 1, 1})) << "no tick before 3 s";
    // Each tick starts a network refresh, a ping cycle and a directory probe.
    for (int tick = 1; tick <= 2; ++tick) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return counts() == std::array{tick + 1, tick + 1, tick + 1};
            },
            4000))
            << "tick " << tick;
        const qint64 at = since.elapsed();
        // Measured from the start and not from the previous tick, so drift would add up and show.
        // Tick 2 has to arrive between 5900 and 7000 ms.
        EXPECT_GE(at, tick * 3000 - 100) << "tick " << tick;
        EXPECT_LE(at, tick * 3000 + 1000) << "tick " << tick;
        // Nothing more until just before the next tick.
        QTest::qWait(std::max<int>(0, (tick + 1) * 3000 - 250 - static_cast<int>(since.elapsed())));
        // The wait above ended at 5750 ms after tick 1 and at 8750 ms after tick 2, each 250 ms
        // before the next tick is due.
        EXPECT_EQ(counts(), (std::array{tick + 1, tick + 1, tick + 1})) << "after tick " << tick;
    }
    panel.reset();
    EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
}

TEST(DiagnosticsPanelTest, PulseTicksEvery80MillisecondsThroughThePhase) {
    QElapsedTimer since;
    since.start();
    // No answer comes, so no level change shows a glyph at full opacity in between.
    PanelUnderTest t(FakeNetwork::slow());
    StatusIndicator* indicator = t.indicators().value(0);
    ASSERT_NE(indicator, nullptr);
    // From phase 0 the alpha rises with every tick for the first twelve, so each tick
    // shows as a new value.
    dg::PulsePhase expected;
    std::vector<int> alphas;
    std::vector<qint64> times;
    int last = indicator->glyphColor().alpha();
    // Polling every 2 ms is much finer than the 80 ms tick, so each step is seen as its own value.
    // The limit of five seconds ends the loop if the pulse does not move.
    while (alphas.size() < 10 && since.elapsed() < 5000) {
        QTest::qWait(2);
        const int alpha = indicator->glyphColor().alpha();
        if (alpha != last) {
            alphas.push_back(alpha);
            times.push_back(since.elapsed());
            last = alpha;
        }
    }
    ASSERT_EQ(alphas.size(), 10u);
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        // A second PulsePhase, stepped here by hand, gives the expected sequence. A step skipped
        // or taken twice by the panel shifts all the values after it.
        EXPECT_EQ(alphas[i], expected.nextAlpha()) << "tick " << i + 1 << ": one step per tick";
    }
    EXPECT_GE(times[0], 76) << "the first tick 80 ms after the start";
    // Ten times enclose nine intervals: ticks at 80, 160 and so on up to 800 ms give 720 / 9 = 80.
    // The upper limit is wide to allow for a busy machine.
    const double interval = static_cast<double>(times.back() - times.front()) / 9;
    EXPECT_GE(interval, 76);
    EXPECT_LE(interval, 160);
}

TEST(DiagnosticsPanelTest, SlowNetworkKeepsTheWindowResponsiveAndTheWorkBounded) {
    auto fake = FakeNetwork::slow();
    fake->change([](FakeAnswers& a) {
        a.identity = {"CORP\\alice", true, "corp.example.com", false};
    });
    const int threadsBefore = threadCount();
    QElapsedTimer built;
    built.start();
    // On the heap, so that the test can destroy it below and time how long that takes.
    auto t = std::make_unique<PanelUnderTest>(fake, "en", 20ms);
    EXPECT_LT(built.elapsed(), 1000) << "construction does not wait for measurements";

    // Many ticks while every call takes 10 s: a responsive event loop, a grey banner, and
    // at most four tasks per kind (network, ping, directory) plus the DNS check.
    int worstLatency = 0;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer latency;
        latency.start();
        bool fired = false;
        // A zero timer fires on the next turn of the event loop, so the time until it does shows
        // how long the loop was kept from running.
        QTimer::singleShot(0, [&] { fired = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 1000));
        worstLatency = std::max(worstLatency, static_cast<int>(latency.elapsed()));
        // About one tick per round, so the forty rounds ask for roughly forty runs of each kind,
        // many more than may be in progress at once.
        QTest::qWait(20);
    }
    EXPECT_LT(worstLatency, 200);
    EXPECT_EQ(t->banner()->level(), dg::statusUnknown);
    EXPECT_EQ(t->banner()->messageLabel()->text(), "Collecting data…");
    // With four tasks per kind this is 3 * 4 + 1 = 13, the one being the DNS check.
    const int bound = 3 * kv::services::BackgroundTasks::kDefaultMaxPerKind + 1;
    EXPECT_LE(fake->inCall(), bound);
    // One call each for network, ping, directory and DNS. Without this lower limit the bound above
    // would also hold for a panel that started nothing.
    EXPECT_GE(fake->inCall(), 4) << "the tasks did start";
    // Where the count taken before is not positive there is no usable starting value, and the
    // comparison is left out. Two threads beyond the tasks are allowed for.
    if (threadsBefore > 0) {
        EXPECT_LE(threadCount() - threadsBefore, bound + 2);
    }

    // Closing now, with every task still waiting, is safe: their results are dropped.
    QElapsedTimer closing;
    closing.start();
    t.reset();
    // The destructor also finishes the background tasks. Ending within two seconds while each call
    // would take ten shows that the waiting calls are cut short, not waited out.
    EXPECT_LT(closing.elapsed(), 2000);
    // Lets the event loop run once more, so that results still queued for the deleted panel would
    // be delivered here, inside the test.
    QTest::qWait(50);
}

// The tasks hold the logger: a measurement that ends after the panel and every other
// holder of the logger are gone still writes its record, into a logger that is alive.
TEST(DiagnosticsPanelTest, TasksThatOutliveThePanelAndTheCallersLoggerStillLog) {
    struct CountingSink final : kv::logging::Sink {
        // The logger owns the sink and may die with the last task that holds it, so the count
        // lives in a shared object that the test can still read afterwards. It is atomic because
        // the tasks write from other threads.
        explicit CountingSink(std::shared_ptr<std::atomic<int>> n) : written(std::move(n)) {}
        void write(std::string_view bytes) override {
            if (bytes.find("\"event\":\"network_info\"") != std::string_view::npos) {
                ++*written;
            }
        }
        void close() override {}
        std::shared_ptr<std::atomic<int>> written;
    };
    auto written = std::make_shared<std::atomic<int>>(0);
    auto fake = FakeNetwork::slow();
    {
        kv::logging::Config cfg;
        // The sink looks for the event as JSON text, so the format has to match or nothing would
        // be counted.
        cfg.Format = "json";
        auto logger =
            std::make_shared<kv::logging::Logger>(cfg, std::make_unique<CountingSink>(written));
        QWidget window;
        std::unique_ptr<QWidget> panel(NewDiagnosticsPanel(
            kv::config::AppConfig{}, "en", logger, &window, testing::fakeServices(fake, 3000ms)));
        // The tasks must be inside their calls before the block ends; otherwise none would outlive
        // the panel and the test would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake->inCall() >= 3; }, 3000));
    }
    // The block's end has destroyed the panel, the window and the test's own pointer to the
    // logger, in that order. From here on the tasks keep the logger alive.
    EXPECT_EQ(written->load(), 0) << "nothing measured yet";
    EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    // Exactly one: the interrupted network refresh wrote its record although its panel was gone,
    // and no tick came to start a second refresh.
    EXPECT_EQ(written->load(), 1);
}

}  // namespace
}  // namespace kv::ui
