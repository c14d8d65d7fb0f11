// What the main window looks like as drawn by the platform's own style: Fusion offscreen
// on Linux, the Windows Vista style under Wine. The pictures are the widgets' own
// renderings (grab), read pixel by pixel.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "panel_test_support.h"
#include "ui/card.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(QRgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The contrast ratio of two colours: 1 (the same) to 21 (black on white).
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of `area` of `image`.
QRgb dominantColour(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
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
        const QRgb face = dominantColour(image, inside);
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
