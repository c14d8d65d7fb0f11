// The ping rows' history on screen: the sparkline's pixels for a known history, the four
// rows on one scale with their summaries as cycles arrive, the sparklines growing with the
// window, and the support e-mail of an open window carrying the history.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "diagnostics_panel/status_level.h"
#include "panel_test_support.h"
#include "support_card/url.h"
#include "ui/eliding_label.h"
#include "ui/main_window.h"
#include "ui/sparkline.h"
#include "ui/window_theme.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using namespace std::chrono_literals;
namespace dg = kv::diagnostics_panel;
using testing::FakeAnswers;
using testing::FakeNetwork;

const dg::HistoryClock::time_point kEnd = dg::HistoryClock::time_point{} + 1h;

// 101 points, one every 6 s of the ten minutes (column i of a 101 pixel wide sparkline),
// each answering `ms`; the columns in `failed` did not answer, those in `spikes` took
// `spikeMs`.
std::vector<dg::LatencyPoint> evenHistory(long long ms, std::set<int> failed = {},
                                          std::set<int> spikes = {}, long long spikeMs = 0) {
    std::vector<dg::LatencyPoint> points;
    for (int i = 0; i <= 100; ++i) {
        const bool answered = !failed.contains(i);
        points.push_back(
            {kEnd - 6s * (100 - i), answered, answered ? (spikes.contains(i) ? spikeMs : ms) : 0});
    }
    return points;
}

QImage rendered(Sparkline& sparkline) {
    QImage image(sparkline.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    sparkline.render(&image);
    return image;
}

// The rows of column `x` drawn in `color`, top to bottom.
std::vector<int> rowsIn(const QImage& image, int x, const QColor& color) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == color) {
            rows.push_back(y);
        }
    }
    return rows;
}

TEST(SparklineTest, DrawsAnswersAsALineFailuresInTheLevelRedOnTheGivenScale) {
    // 23 rows: the first and last stay free, 0 ms is drawn on row 21 and the scale's top
    // on row 1.
    // The failures take the indicators' red of the palette's scheme.
    const struct {
        const char* what;
        long long ms;
        long long scaleMs;
        int lineRow;
        kv::ColorScheme scheme;
    } cases[] = {
        {"half the scale", 50, 100, 11, kv::ColorScheme::light},
        {"a quarter of a doubled scale", 50, 200, 16, kv::ColorScheme::light},
        {"0 ms on the lowest row", 0, 100, 21, kv::ColorScheme::light},
        {"longer than the scale on the highest row", 400, 200, 1, kv::ColorScheme::light},
        {"half the scale, dark", 50, 100, 11, kv::ColorScheme::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sparkline sparkline;
        if (c.scheme == kv::ColorScheme::dark) {
            sparkline.setPalette(darkPalette());
        }
        const dg::Rgba levelRed = dg::indicatorLook(dg::statusRed, c.scheme).color;
        const QColor red(levelRed.r, levelRed.g, levelRed.b);
        sparkline.setFixedSize(101, 23);
        sparkline.setTrace(evenHistory(c.ms, {30, 31}, {70}, c.scaleMs), kEnd, 10min, c.scaleMs);
        const QImage image = rendered(sparkline);
        const QColor line = sparkline.palette().color(QPalette::WindowText);
        const QColor background = sparkline.palette().color(QPalette::AlternateBase);
        ASSERT_NE(line, background);

        // The line: one pixel in every answered column away from the spike, on the
        // answer's row; the line ends beside each failure.
        for (int x : {0, 29, 32, 50, 68, 72, 100}) {
            EXPECT_EQ(rowsIn(image, x, line), std::vector<int>{c.lineRow}) << "column " << x;
            EXPECT_EQ(rowsIn(image, x, red), std::vector<int>{}) << "column " << x;
        }
        // The failures: their columns red over the drawn rows, no line across them.
        std::vector<int> drawnRows(21);
        std::iota(drawnRows.begin(), drawnRows.end(), 1);
        for (int x : {30, 31}) {
            EXPECT_EQ(rowsIn(image, x, red), drawnRows) << "column " << x;
        }
        // A spike at the scale's top joins the line without a gap: its column and the two
        // beside it cover every row from the top to the answer's row, and nothing below.
        EXPECT_EQ(image.pixelColor(70, 1), line);
        std::set<int> climbed;
        for (int x : {69, 70, 71}) {
            for (int y : rowsIn(image, x, line)) {
                climbed.insert(y);
            }
        }
        std::set<int> topToLine;
        for (int y = 1; y <= c.lineRow; ++y) {
            topToLine.insert(y);
        }
        EXPECT_EQ(climbed, topToLine);
        // The free rows stay the background everywhere.
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(image.pixelColor(x, 0), background) << "column " << x;
            EXPECT_EQ(image.pixelColor(x, 22), background) << "column " << x;
        }
    }
}

TEST(SparklineTest, EmptyHistoryIsTheBackgroundOnly) {
    Sparkline sparkline;
    sparkline.setFixedSize(60, 20);
    const QImage image = rendered(sparkline);
    const QColor background = sparkline.palette().color(QPalette::AlternateBase);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixelColor(x, y), background) << x << "," << y;
        }
    }
}

// A panel with its window, measuring a stand-in network on a short schedule.
class HistoryPanel {
  public:
    explicit HistoryPanel(std::shared_ptr<FakeNetwork> fake) : fake_(std::move(fake)) {
        PanelServices services = testing::fakeServices(fake_, 150ms);
        services.recentLatency = recent_;
        kv::config::AppConfig cfg;
        panel_.reset(NewDiagnosticsPanel(cfg, "en", log_.logger(), &window_, services));
    }
    ~HistoryPanel() {
        panel_.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake_));
    }

    QWidget* panel() { return panel_.get(); }
    FakeNetwork& fake() { return *fake_; }
    kv::services::RecentLatency& recent() { return *recent_; }
    QList<Sparkline*> sparklines() {
        return testing::widgetsNamed<Sparkline>(panel_.get(), "sparkline");
    }
    QStringList summaries() {
        QStringList out;
        for (auto* label : testing::widgetsNamed<ElidingLabel>(panel_.get(), "historySummary")) {
            out << label->text();
        }
        return out;
    }
    QString scale() {
        auto* label = panel_->findChild<QLabel*>("historyScale");
        return label ? label->text() : "<missing>";
    }
    // Waits until every row has at least `points` points.
    bool waitForPoints(std::size_t points) {
        return QTest::qWaitFor(
            [&] {
                for (Sparkline* s : sparklines()) {
                    if (s->points().size() < points) {
                        return false;
                    }
                }
                return true;
            },
            10000);
    }

  private:
    std::shared_ptr<FakeNetwork> fake_;
    std::shared_ptr<kv::services::RecentLatency> recent_ =
        std::make_shared<kv::services::RecentLatency>();
    QWidget window_;
    testing::FileLogger log_;
    std::unique_ptr<QWidget> panel_;
};

TEST(PingHistoryPanelTest, RowsShareOneScaleAndTheSummariesFollowTheCycles) {
    auto fake = std::make_shared<FakeNetwork>();
    fake->change([](FakeAnswers& a) {
        a.pingTimes = {{"www.microsoft.com", 30ms}, {"8.8.8.8", 20ms}, {"1.1.1.1", 120ms}};
        a.silentHosts = {"10.20.0.1"};
    });
    HistoryPanel t(fake);
    ASSERT_EQ(t.sparklines().size(), 4);
    EXPECT_EQ(t.scale(), "scale 0–10 ms");
    EXPECT_EQ(t.summaries(),
              QStringList(
                  {"Microsoft: last 10 min: no pings yet", "Google: last 10 min: no pings yet",
                   "Cloudflare: last 10 min: no pings yet", "Gateway: last 10 min: no pings yet"}));

    ASSERT_TRUE(t.waitForPoints(2)) << t.summaries().join("\n").toStdString();
    // Until the next event is handled the widgets stay as they are: one state to read.
    for (Sparkline* s : t.sparklines()) {
        EXPECT_EQ(s->scaleMs(), 200) << "the longest answer of any row, 120 ms, sets the scale";
    }
    EXPECT_EQ(t.scale(), "scale 0–200 ms");
    const QStringList summaries = t.summaries();
    ASSERT_EQ(summaries.size(), 4);
    EXPECT_TRUE(summaries[0].startsWith("Microsoft: last 10 min: answered "))
        << summaries[0].toStdString();
    EXPECT_TRUE(summaries[0].endsWith(", min / avg / max 30 / 30 / 30 ms"))
        << summaries[0].toStdString();
    EXPECT_TRUE(summaries[2].endsWith(", min / avg / max 120 / 120 / 120 ms"))
        << summaries[2].toStdString();
    EXPECT_TRUE(summaries[3].startsWith("Gateway: last 10 min: answered 0 of "))
        << summaries[3].toStdString();
    for (const dg::LatencyPoint& p : t.sparklines()[3]->points()) {
        EXPECT_FALSE(p.answered) << "the silent gateway";
    }
    // The tooltip of a sparkline is its row's summary, and a screen reader reads the
    // summary's line.
    EXPECT_EQ("Google: " + t.sparklines()[1]->toolTip(), t.summaries()[1]);
    EXPECT_EQ(t.sparklines()[1]->accessibleName(), t.summaries()[1]);
    // The report's summaries are the rows'.
    const auto recent = t.recent().read();
    ASSERT_EQ(recent.size(), 4u);
    const char* names[] = {"Microsoft", "Google", "Cloudflare", "Gateway"};
    for (std::size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(recent[row].name, names[row]);
        EXPECT_EQ(static_cast<std::size_t>(recent[row].total),
                  t.sparklines()[static_cast<int>(row)]->points().size());
    }
    EXPECT_EQ(recent[2].maxMs, 120);
    EXPECT_EQ(recent[3].answered, 0);

    // A slower answer on one row raises the scale of all four.
    t.fake().change([](FakeAnswers& a) { a.pingTimes["8.8.8.8"] = 700ms; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.scale() == "scale 0–1000 ms"; }, 10000))
        << t.scale().toStdString();
    for (Sparkline* s : t.sparklines()) {
        EXPECT_EQ(s->scaleMs(), 1000);
    }
}

TEST(PingHistoryPanelTest, SparklinesTakeTheSpareWidthOfAWideWindow) {
    HistoryPanel t(FakeNetwork::answering());
    QWidget* panel = t.panel();
    std::vector<int> widths;
    for (int width : {480, 960}) {
        panel->resize(width, panel->sizeHint().height());
        panel->show();
        QApplication::processEvents();
        const QList<Sparkline*> lines = t.sparklines();
        ASSERT_EQ(lines.size(), 4);
        for (Sparkline* s : lines) {
            EXPECT_EQ(s->width(), lines[0]->width()) << "the four rows line up";
            EXPECT_GE(s->height(), 16);
        }
        widths.push_back(lines[0]->width());
    }
    EXPECT_GE(widths[1] - widths[0], 400) << widths[0] << " then " << widths[1];
}

// The window's support e-mail carries what its ping rows recorded; the ticket goes to a
// stand-in mail handler.
TEST(PingHistoryPanelTest, SupportEmailOfTheWindowCarriesTheHistory) {
    auto fake = FakeNetwork::answering();
    WindowServices services = testing::fakeWindowServices(fake, nullptr, 150ms);
    std::mutex mu;
    std::vector<std::string> urls;
    services.support.startMailHandler = [&](const std::string& url) {
        std::lock_guard lock(mu);
        urls.push_back(url);
        return Status();
    };
    kv::config::AppConfig cfg;
    cfg.Support.TicketURL = "mailto:helpdesk@example.com";
    testing::FileLogger log;
    {
        std::unique_ptr<QWidget> window = buildMainWindow(cfg, log.logger(), services);
        auto* summary = window->findChild<QLabel*>("historySummary");
        ASSERT_NE(summary, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return summary->text().contains("answered"); }, 10000));
        auto* ticket = window->findChild<QPushButton*>("ticketButton");
        ASSERT_NE(ticket, nullptr);
        ticket->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mu);
                return !urls.empty();
            },
            10000));
    }
    EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    std::lock_guard lock(mu);
    const std::string& url = urls.front();
    const std::optional<std::string> body =
        kv::support_card::unescapePercent(url.substr(url.find("&body=") + 6));
    ASSERT_TRUE(body.has_value());
    const std::size_t dns = body->find("=== DNS Diagnostics ===");
    const std::size_t history = body->find("=== Ping History (last 10 min) ===\r\n");
    ASSERT_NE(dns, std::string::npos) << *body;
    ASSERT_NE(history, std::string::npos) << *body;
    EXPECT_LT(dns, history) << "after the report's own sections";
    EXPECT_NE(body->find("\r\nGoogle: answered ", history), std::string::npos) << *body;
    EXPECT_TRUE(body->ends_with(" ms\r\n\r\n")) << *body;
}

}  // namespace
}  // namespace kv::ui
