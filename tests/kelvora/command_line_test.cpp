/*
 * Checks which command lines are answered with text alone and which let the program go on to its
 * window. A table pairs argument lists with the text informationRequest must return, nullopt
 * meaning that nothing was asked for; a second test looks into helpText itself for the names a
 * user needs.
 */
#include "kelvora/command_line.h"

#include <gtest/gtest.h>

#include "common/project_version.h"
#include "config/config.h"

namespace kv::app {
namespace {

// The scan steps over arguments it does not know: in "kelvora -platform offscreen --version"
// neither the toolkit's option nor its value hides the --version behind them.
TEST(InformationRequest, VersionOrHelpBeforeAnyWindow) {
    const std::string version = "kelvora " + std::string(kProjectVersion) + "\n";
    const struct Case {
        std::vector<std::string_view> args;
        std::optional<std::string> text;
    } cases[] = {
        {{"kelvora"}, std::nullopt},
        {{"kelvora", "--version"}, version},
        {{"kelvora", "--help"}, helpText()},
        {{"kelvora", "-h"}, helpText()},
        {{"kelvora", "-platform", "offscreen", "--version"}, version},
        {{"kelvora", "--help", "--version"}, helpText()},  // the first one decides
        {{"kelvora", "-platform", "offscreen"}, std::nullopt},
        {{"kelvora", "-version"}, std::nullopt},  // one dash: left to the toolkit
        {{"--version"}, std::nullopt},            // the program's own name is not an option
    };
    for (const Case& c : cases) {
        std::string joined;
        for (std::string_view a : c.args) {
            joined += std::string(a) + " ";
        }
        EXPECT_EQ(informationRequest(c.args), c.text) << joined;
    }
}

TEST(InformationRequest, HelpNamesTheOptionsAndTheConfigurationFiles) {
    const std::string help = helpText();
    // Each part is made a std::string so that the braced list has one element type, as the loop
    // needs to deduce it.
    for (const std::string& part :
         {std::string("Usage: kelvora"), std::string("--version"), std::string("--help"),
          std::string(config::kConfigPathVariable), std::string(config::kDefaultConfigFile),
          config::systemConfigPath()}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace kv::app
