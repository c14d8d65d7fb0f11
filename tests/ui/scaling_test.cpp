// The window at the screen's scale (QT_SCALE_FACTOR 1.5 and 2 in runs of their own):
// icons and indicators drawn at the screen's resolution rather than small pictures
// stretched, and no text cut by the place it was given.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include <gtest/gtest.h>

#include "look_measure.h"
#include "panel_test_support.h"
#include "ui/eliding_label.h"
#include "ui/icon_resource.h"
#include "ui/main_window.h"
#include "ui/status_banner.h"
#include "ui/status_indicator.h"
#include "ui/style_sheet.h"
#include "ui/text_inset.h"
#include "ui/theme_icons.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

namespace dg = kv::diagnostics_panel;

qreal screenScale() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// Pixels of two same-sized images whose colours differ by more than a faint shade.
int differingPixels(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int delta =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += delta > 24 ? 1 : 0;
        }
    }
    return differing;
}

// `small` stretched to `size` device pixels, as a picture made for 100 % looks at a
// higher scale.
QImage stretched(const QImage& small, const QSize& size) {
    return small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TEST(ScalingTest, RunsAtTheScaleAsked) {
    const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
    if (asked.isEmpty()) {
        EXPECT_DOUBLE_EQ(screenScale(), 1.0);
    } else {
        EXPECT_DOUBLE_EQ(screenScale(), asked.toDouble())
            << "QT_SCALE_FACTOR=" << asked.constData();
    }
}

// Each icon at 16 logical pixels on this screen and at 200 %: a picture of the device
// size with that pixel ratio, made at that resolution (it differs from the 100 %
// picture stretched, as a sharp edge differs from a blurred one).
TEST(ScalingTest, IconsMadeForTheScale) {
    const struct {
        const char* name;
        QIcon icon;
    } icons[] = {{"copy", copyIcon()}, {"confirm", confirmIcon()}, {"application", AppIcon()}};
    const QSize logical(16, 16);
    for (qreal scale : {screenScale(), 2.0}) {
        if (scale == 1.0) {
            continue;
        }
        const QSize device(qRound(16 * scale), qRound(16 * scale));
        for (const auto& i : icons) {
            const QPixmap pixmap = i.icon.pixmap(logical, scale);
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), scale) << i.name << " at " << scale;
            EXPECT_EQ(pixmap.size(), device) << i.name << " at " << scale;
            const QImage atOne = i.icon.pixmap(logical, 1.0).toImage();
            ASSERT_EQ(atOne.size(), logical) << i.name;
            EXPECT_GT(differingPixels(pixmap.toImage(), stretched(atOne, device)), 10)
                << i.name << " at " << scale << " is the 100 % picture stretched";
        }
    }
}

// Shows `widget` in a window of its own, with the application's style sheet (which gives
// an indicator its card's background), until the end of the test.
struct ShownAlone {
    explicit ShownAlone(QWidget* widget) {
        applyApplicationStyleSheet(*qApp);
        widget->setParent(&window);
        window.resize(80, 60);
        window.show();
        EXPECT_TRUE(testing::waitForExposed(window));
    }
    QWidget window;
};

TEST(ScalingTest, IndicatorGlyphDrawnAtTheScreensResolution) {
    const qreal scale = screenScale();
    auto* indicator = new StatusIndicator;
    ShownAlone shown(indicator);
    for (dg::statusLevel level : {dg::statusGreen, dg::statusYellow, dg::statusRed}) {
        indicator->setLevel(level);
        const QPixmap picture = indicator->grab();
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), scale);
        const QSize device(qRound(22 * scale), qRound(22 * scale));
        EXPECT_EQ(picture.size(), device);
        // The glyph drawn once more at 100 %, then stretched: a blurred copy.
        QPixmap atOne(22, 22);
        atOne.setDevicePixelRatio(1.0);
        indicator->render(&atOne);
        const QImage image = picture.toImage();
        // The place is the card's white, the glyph drawn on it.
        const QRgb background = testing::dominantColour(image, image.rect());
        EXPECT_EQ(QColor(background), QColor(Qt::white));
        EXPECT_GE(testing::strongestInk(image, image.rect(), background), kv::kMinimumTextContrast);
        if (scale == 1.0) {
            continue;  // nothing to stretch
        }
        EXPECT_GT(differingPixels(image, stretched(atOne.toImage(), device)), 10)
            << "level " << static_cast<int>(level) << ": the 100 % glyph stretched";
    }
}

// The main window as a user sees it at the default size and at its minimum: no label or
// button narrower or lower than its text needs (one-line values shorten with an ellipsis
// by design and need only their height).
TEST(ScalingTest, NoTextCutAtTheDefaultAndMinimumSize) {
    using namespace std::chrono_literals;
    for (const char* language : {"en", "cs"}) {
        auto fake = testing::FakeNetwork::answering();
        fake->change([](testing::FakeAnswers& a) {
            a.identity = {"CORP\\alice.novakova", true, "corp.example.com", false};
            a.pingTimes = {{"8.8.8.8", 20ms}, {"1.1.1.1", 80ms}, {"10.20.0.1", 1ms}};
            a.unresolvedHosts = {"intranet.example.com"};
        });
        testing::FileLogger log;
        kv::config::AppConfig cfg;
        cfg.Language = language;
        cfg.DNS.TestHosts = {"example.com", "intranet.example.com"};
        cfg.Support.ProviderName = "Example IT Services";
        cfg.Support.Phones = {"+420 555 010 200"};
        cfg.Support.TicketURL = "https://help.example.com/new";
        auto window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        window->show();
        ASSERT_TRUE(testing::waitForExposed(*window));
        auto* banner = testing::widgetNamed<StatusBanner>(window.get(), "statusBanner");
        ASSERT_NE(banner, nullptr);
        QElapsedTimer clock;
        clock.start();
        while (banner->level() == dg::statusUnknown && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        for (const bool minimum : {false, true}) {
            if (minimum) {
                window->resize(window->minimumSize());
            }
            for (int i = 0; i < 20; ++i) {  // layouts settle
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            const std::string where = std::string(language) + (minimum ? " minimum" : " default") +
                                      " size at " + std::to_string(screenScale());
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(window.get()) || label->text().isEmpty()) {
                    continue;
                }
                const std::string what = where + ": '" + label->text().toStdString() + "'";
                // Text that starts on its label's edge lost its first column at 150 %
                // under Windows' glyphs, placed on whole pixels: every aligned text keeps
                // an inset from its edge.
                if (!(label->alignment() & Qt::AlignHCenter)) {
                    EXPECT_GE(label->indent(), kTextInset) << what << ": no inset";
                }
                if (dynamic_cast<ElidingLabel*>(label) != nullptr) {
                    EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height())
                        << what;
                } else if (label->wordWrap()) {
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << what;
                } else {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << what;
                    EXPECT_GE(label->height(), label->sizeHint().height()) << what;
                }
            }
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(window.get())) {
                    continue;
                }
                const std::string what = where + ": button '" + button->text().toStdString() +
                                         "' " + button->objectName().toStdString();
                EXPECT_GE(button->width(), button->sizeHint().width()) << what;
                EXPECT_GE(button->height(), button->sizeHint().height()) << what;
            }
        }
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }
}

}  // namespace
}  // namespace kv::ui
