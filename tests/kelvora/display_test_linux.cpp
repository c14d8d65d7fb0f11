/*
 * Checks when start-up must refuse for want of a display. Each case sets at most one environment
 * variable, passes its arguments to noDisplayMessage, and expects either an empty string, which
 * means go on, or the full message.
 */
#include "kelvora/display.h"

#include <array>

#include <gtest/gtest.h>

#include "logging/env_guard.h"

namespace kv::app {
namespace {

TEST(NoDisplayMessageTest, AnyDisplayOrNamedPlatformLetsTheWindowOpen) {
    constexpr std::array<std::string_view, 3> kVariables = {"DISPLAY", "WAYLAND_DISPLAY",
                                                            "QT_QPA_PLATFORM"};
    const struct Case {
        std::string_view variable, value;
        std::vector<std::string_view> args;
        bool hasDisplay;
    } cases[] = {
        {"", "", {"kelvora"}, false},
        {"DISPLAY", ":0", {"kelvora"}, true},
        {"WAYLAND_DISPLAY", "wayland-0", {"kelvora"}, true},
        {"QT_QPA_PLATFORM", "offscreen", {"kelvora"}, true},
        {"DISPLAY", "", {"kelvora"}, false},  // set but empty: no display
        {"", "", {"kelvora", "-platform", "offscreen"}, true},
        {"", "", {"kelvora", "--platform", "offscreen"}, true},
        {"", "", {"kelvora", "-platform"}, false},  // the name is missing
    };
    for (const Case& c : cases) {
        // Made anew in each pass so that one case's variable does not count in the next: the row
        // with an empty DISPLAY expects the message although earlier rows set WAYLAND_DISPLAY and
        // QT_QPA_PLATFORM.
        kv::logging::testing::EnvGuard env(kVariables);
        // A row without a variable name sets nothing, which leaves the decision to its arguments.
        if (!c.variable.empty()) {
            env.set(c.variable, c.value);
        }
        const std::string message = noDisplayMessage(c.args);
        if (c.hasDisplay) {
            EXPECT_EQ(message, "") << c.variable << "=" << c.value << " args " << c.args.size();
        } else {
            EXPECT_EQ(message,
                      "no display found: set DISPLAY or WAYLAND_DISPLAY, or "
                      "QT_QPA_PLATFORM=offscreen")
                << c.variable << "=" << c.value << " args " << c.args.size();
        }
    }
}

}  // namespace
}  // namespace kv::app
