// What the main window looks like as drawn by the platform's own style: Fusion offscreen
// on Linux, the Windows Vista style under Wine. The pictures are the widgets' own
// renderings (grab), read pixel by pixel.

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include <gtest/gtest.h>

#include "look_measure.h"
#include "panel_test_support.h"
#include "ui/card.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// The contrast ratio of two drawn colours: 1 (the same) to 21 (black on white).
double contrast(QRgb a, QRgb b) {
    return kv::contrastRatio(testing::rgb8(a), testing::rgb8(b));
}

TEST(WindowLookTest, ConfigurationButtonCaptionStandsOutFromItsFace) {
    for (const char* lang : {"en", "cs"}) {
        testing::FileLogger log;
        kv::config::AppConfig cfg;
        cfg.Language = lang;
        auto fake = testing::FakeNetwork::failing();
        auto window = buildMainWindow(cfg, log.logger(), testing::fakeWindowServices(fake));
        window->show();
        ASSERT_TRUE(testing::waitForExposed(*window));
        auto* button = window->findChild<QPushButton*>("hwconfigButton");
        ASSERT_NE(button, nullptr);

        const QImage image = button->grab().toImage();
        const QRect inside = image.rect().adjusted(6, 6, -6, -6);
        ASSERT_TRUE(inside.isValid());
        const QRgb face = testing::dominantColour(image, inside);
        int captionPixels = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                captionPixels += contrast(image.pixel(x, y), face) >= 2.5 ? 1 : 0;
            }
        }
        // The caption's letters cover a few hundred pixels; a caption drawn in nearly the
        // face's own colour leaves none.
        EXPECT_GT(captionPixels, 100) << lang << ": face " << QColor(face).name().toStdString();
        window.reset();
        EXPECT_TRUE(testing::finishBackgroundTasks(*fake));
    }
}

TEST(WindowLookTest, CardHasAVisibleFrameOnEverySide) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    QWidget* card = newCard("Title", nullptr);
    card->setMinimumSize(200, 120);
    layout->addWidget(card);
    window.show();
    ASSERT_TRUE(testing::waitForExposed(window));

    const QImage image = window.grab().toImage();
    const QRect frame = card->geometry();
    const QPoint middle = frame.center();
    // Inward from the middle of each side: the frame is drawn within the card's outer two
    // pixels and differs from what lies inside it.
    struct Side {
        const char* name;
        QPoint edge, step;
    } sides[] = {
        {"left", {frame.left(), middle.y()}, {1, 0}},
        {"right", {frame.right(), middle.y()}, {-1, 0}},
        {"top", {middle.x(), frame.top()}, {0, 1}},
        {"bottom", {middle.x(), frame.bottom()}, {0, -1}},
    };
    for (const Side& side : sides) {
        const QRgb inner = image.pixel(side.edge + side.step * 8);
        double strongest = 1;
        for (int i = 0; i < 2; ++i) {
            strongest =
                std::max(strongest, contrast(image.pixel(side.edge + side.step * i), inner));
        }
        EXPECT_GT(strongest, 1.2) << side.name << " side of the card";
    }
}

}  // namespace
}  // namespace kv::ui
