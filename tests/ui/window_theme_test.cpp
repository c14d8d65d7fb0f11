// The main window in the light and the dark scheme: every text, the banner of each level
// and every indicator's glyph readable on what it is drawn on (at least 4.5:1), measured
// on the window's own rendering.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include <gtest/gtest.h>

#include "diagnostics_panel/status_level.h"
#include "look_measure.h"
#include "panel_test_support.h"
#include "ui/main_window.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui/style_sheet.h"
#include "ui/window_theme.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

namespace dg = kv::diagnostics_panel;
using testing::dominantColour;
using testing::rgb8;
using testing::strongestInk;

const char* schemeName(kv::ColorScheme scheme) {
    return scheme == kv::ColorScheme::dark ? "dark" : "light";
}

// The application in `scheme` while it lives; the light scheme after.
class SchemeFixture {
  public:
    explicit SchemeFixture(kv::ColorScheme scheme) { applyColorScheme(*qApp, scheme); }
    ~SchemeFixture() { applyColorScheme(*qApp, kv::ColorScheme::light); }
};

// The main window with every kind of card row: a support card with provider, phones, a
// ticket address and links, and a network whose pings answer, fail and come late.
struct SchemeWindow {
    explicit SchemeWindow(kv::ColorScheme scheme)
        : scheme_(scheme), fake(testing::FakeNetwork::answering()) {
        using namespace std::chrono_literals;
        fake->change([](testing::FakeAnswers& a) {
            a.identity = {"CORP\\alice.novakova", true, "corp.example.com", false};
            a.pingTimes = {{"8.8.8.8", 20ms}, {"10.20.0.1", 1ms}};
            a.unresolvedHosts = {"intranet.example.com"};
        });
        kv::config::AppConfig cfg;
        cfg.Language = "en";
        cfg.DNS.TestHosts = {"example.com", "intranet.example.com"};
        cfg.Support.ProviderName = "Example IT Services";
        cfg.Support.Phones = {"+420 555 010 200"};
        cfg.Support.TicketURL = "https://help.example.com/new";
        cfg.Support.SelfServiceURL = "https://help.example.com";
        cfg.Support.ExtraLinks = {{"Status page", "https://status.example.com"}};
        window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        window->show();
        EXPECT_TRUE(testing::waitForExposed(*window));
        banner = testing::widgetNamed<StatusBanner>(window.get(), "statusBanner");
        // The first measurements shown.
        QElapsedTimer clock;
        clock.start();
        while (banner != nullptr && banner->level() == dg::statusUnknown &&
               clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    ~SchemeWindow() {
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }

    SchemeFixture scheme_;
    std::shared_ptr<testing::FakeNetwork> fake;
    testing::FileLogger log;
    std::unique_ptr<QWidget> window;
    StatusBanner* banner = nullptr;
};

// The part of `w` in `window`'s coordinates.
QRect areaIn(const QWidget* window, const QWidget* w) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Device pixels of `image` for an area in logical pixels.
QRect devicePart(const QImage& image, const QRect& logical) {
    const qreal dpr = image.devicePixelRatio();
    return QRect(QPoint(qRound(logical.left() * dpr), qRound(logical.top() * dpr)),
                 QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)));
}

// The banner's glyph comes from whichever font has it; some fonts (Wine's fallback for
// "⚠") draw it in hairlines that smoothing never brings to the full colour, so only its
// colour is held to the rule. Letters are checked as drawn, too.
bool inkMeasurable(const QLabel* label) {
    return label->objectName() != "bannerGlyph";
}

// Every shown text of the window (labels and enabled buttons with a caption) against
// the colour it lies on: the colour it is drawn in, from its palette, and its darkest
// or lightest ink as rendered.
void expectTextsReadable(QWidget* window, const char* scheme, const char* when) {
    const QImage image = window->grab().toImage();
    int checked = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() ||
            label->width() < 4) {
            continue;
        }
        const QRect part = devicePart(image, areaIn(window, label));
        const QRgb background = dominantColour(image, part);
        const QColor text = label->palette().color(label->foregroundRole());
        const std::string what = std::string(scheme) + " " + when + " " +
                                 label->objectName().toStdString() + " '" +
                                 label->text().toStdString() + "' " + text.name().toStdString() +
                                 " on " + QColor(background).name().toStdString();
        EXPECT_GE(kv::contrastRatio(rgb8(text), rgb8(background)), kv::kMinimumTextContrast)
            << what;
        if (inkMeasurable(label)) {
            EXPECT_GE(strongestInk(image, part, background), kv::kMinimumTextContrast) << what;
        }
        ++checked;
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window) || !button->isEnabled() || button->text().isEmpty()) {
            continue;
        }
        // The caption inside the button's face.
        const QRect part = devicePart(image, areaIn(window, button).adjusted(4, 4, -4, -4));
        const QRgb face = dominantColour(image, part);
        const QColor text = button->palette().color(button->foregroundRole());
        const std::string what = std::string(scheme) + " " + when + " button '" +
                                 button->text().toStdString() + "' " + text.name().toStdString() +
                                 " on " + QColor(face).name().toStdString();
        EXPECT_GE(kv::contrastRatio(rgb8(text), rgb8(face)), kv::kMinimumTextContrast) << what;
        EXPECT_GE(strongestInk(image, part, face), kv::kMinimumTextContrast) << what;
    }
    EXPECT_GT(checked, 0) << "no text found";
}

class WindowSchemeTest : public ::testing::TestWithParam<kv::ColorScheme> {};

TEST_P(WindowSchemeTest, SchemeSetsPaletteAndStyleSheet) {
    SchemeWindow shown(GetParam());
    EXPECT_EQ(schemeOf(QApplication::palette()), GetParam());
    EXPECT_EQ(qApp->styleSheet(), applicationStyleSheet(GetParam()));
    auto* card = shown.window->findChild<QWidget*>("card");
    ASSERT_NE(card, nullptr);
    const QImage image = shown.window->grab().toImage();
    const QRgb cardColour =
        dominantColour(image, devicePart(image, areaIn(shown.window.get(), card)));
    // Dark cards under light text, light cards under dark text.
    EXPECT_EQ(kv::relativeLuminance(rgb8(cardColour)) < 0.2, GetParam() == kv::ColorScheme::dark)
        << QColor(cardColour).name().toStdString();
}

TEST_P(WindowSchemeTest, EveryTextReadableWithTheBannerAtEachLevel) {
    SchemeWindow shown(GetParam());
    ASSERT_NE(shown.banner, nullptr);
    const char* scheme = schemeName(GetParam());
    expectTextsReadable(shown.window.get(), scheme, "as measured");
    const struct {
        dg::statusLevel level;
        const char* name;
    } levels[] = {{dg::statusGreen, "green"},
                  {dg::statusYellow, "yellow"},
                  {dg::statusRed, "red"},
                  {dg::statusUnknown, "collecting"}};
    for (const auto& l : levels) {
        shown.banner->setStatus(l.level, "Banner message of the level");
        QCoreApplication::processEvents();
        const QImage image = shown.banner->grab().toImage();
        const QRgb background = image.pixel(image.width() - 2, image.height() / 2);
        EXPECT_EQ(QColor(background), shown.banner->background()) << scheme << " " << l.name;
        for (QLabel* label : {shown.banner->glyphLabel(), shown.banner->messageLabel()}) {
            const QColor text = label->palette().color(label->foregroundRole());
            EXPECT_GE(kv::contrastRatio(rgb8(text), rgb8(background)), kv::kMinimumTextContrast)
                << scheme << " " << l.name << " " << label->objectName().toStdString() << " "
                << text.name().toStdString();
            const QRect part = devicePart(image, QRect(label->pos(), label->size()));
            if (inkMeasurable(label)) {
                EXPECT_GE(strongestInk(image, part, background), kv::kMinimumTextContrast)
                    << scheme << " " << l.name << " " << label->objectName().toStdString();
            }
        }
    }
}

TEST_P(WindowSchemeTest, IndicatorGlyphsReadableOnTheCardAtEachLevel) {
    SchemeWindow shown(GetParam());
    const char* scheme = schemeName(GetParam());
    const QList<StatusIndicator*> indicators =
        testing::widgetsNamed<StatusIndicator>(shown.window.get(), "statusIndicator");
    ASSERT_FALSE(indicators.isEmpty());
    auto* card = testing::widgetNamed<QWidget>(shown.window.get(), "card");
    ASSERT_NE(card, nullptr);
    const QImage cardImage = card->grab().toImage();
    const QColor cardColour(dominantColour(cardImage, cardImage.rect()));
    for (dg::statusLevel level :
         {dg::statusGreen, dg::statusYellow, dg::statusRed, dg::statusUnknown}) {
        for (StatusIndicator* indicator : indicators) {
            indicator->setLevel(level);
            // The glyph at full opacity, as a level change shows it.
            ASSERT_EQ(indicator->glyphColor().alpha(), 255);
            const QImage image = indicator->grab().toImage();
            const QRgb background = dominantColour(image, image.rect());
            EXPECT_GE(kv::contrastRatio(rgb8(indicator->glyphColor()), rgb8(background)),
                      kv::kMinimumTextContrast)
                << scheme << " level " << static_cast<int>(level) << " "
                << indicator->glyphColor().name().toStdString() << " on "
                << QColor(background).name().toStdString();
            EXPECT_GE(strongestInk(image, image.rect(), background), kv::kMinimumTextContrast)
                << scheme << " level " << static_cast<int>(level);
            // The indicator's place is the card's own colour.
            EXPECT_EQ(QColor(background), cardColour) << scheme;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, WindowSchemeTest,
                         ::testing::Values(kv::ColorScheme::light, kv::ColorScheme::dark),
                         [](const ::testing::TestParamInfo<kv::ColorScheme>& info) {
                             return std::string(schemeName(info.param));
                         });

}  // namespace
}  // namespace kv::ui
