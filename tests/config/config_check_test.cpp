/*
 * Checks two guards on a configuration: the report on values outside the allowed ones, and the
 * refusal of files that hold or expand to too much. checkValues returns one ConfigProblem for each
 * such value, with its key, the value and the replacement, and configState joins that list with
 * the load status. The bound tests write a file and load it through loadFrom, which gives back the
 * defaults together with an error when it refuses one.
 */
#include "config/config_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_ini.h"
#include "config/test_env.h"
#include "support/test_values.h"

namespace kv::config {
namespace {

using testing::with;

using test_values::numbered;

TEST(CheckValuesTest, NamesTheKeyTheValueAndWhatIsUsed) {
    const struct {
        const char* name;
        AppConfig config;
        std::vector<ConfigProblem> want;
    } cases[] = {
        {"defaults", AppConfig{}, {}},
        {"empty_means_default",
         with([](AppConfig& c) {
             // Empty strings count as unset: no problem is reported for them.
             c.Language.clear();
             c.Logging = {"", "", "", "", "", ""};
         }),
         {}},
        {"klingon",
         with([](AppConfig& c) { c.Language = "klingon"; }),
         {{"[global] language", "klingon", "en"}}},
        {"czech_spellings", with([](AppConfig& c) { c.Language = "cs_CZ"; }), {}},
        {"cz", with([](AppConfig& c) { c.Language = "cz"; }), {}},
        {"upper_case_cs_is_not_czech",
         with([](AppConfig& c) { c.Language = "CS"; }),
         {{"[global] language", "CS", "en"}}},
        {"loud",
         with([](AppConfig& c) { c.Logging.Level = "loud"; }),
         {{"[logging] level", "loud", "info"}}},
        {"levels_in_any_case",
         with([](AppConfig& c) {
             // Case is ignored for the logging values, unlike for the language, where "CS" is
             // reported.
             c.Logging.Level = "WARNING";
             c.Logging.Format = "Json";
             c.Logging.Output = "STDOUT";
         }),
         {}},
        {"xml",
         with([](AppConfig& c) { c.Logging.Format = "xml"; }),
         {{"[logging] format", "xml", "text"}}},
        {"printer",
         with([](AppConfig& c) { c.Logging.Output = "printer"; }),
         {{"[logging] output", "printer", "stdout"}}},
        {"all_four_in_file_order",
         with([](AppConfig& c) {
             c.Language = "klingon";
             c.Logging.Level = "loud";
             c.Logging.Format = "xml";
             c.Logging.Output = "printer";
         }),
         {{"[global] language", "klingon", "en"},
          {"[logging] level", "loud", "info"},
          {"[logging] format", "xml", "text"},
          {"[logging] output", "printer", "stdout"}}},
    };
    for (const auto& c : cases) {
        // Compares whole lists, so the order of the problems counts as well.
        EXPECT_EQ(checkValues(c.config), c.want) << c.name;
    }
}

TEST(CheckValuesTest, StateAndStandardErrorLine) {
    const std::vector<ConfigProblem> none;
    const std::vector<ConfigProblem> one = {{"[logging] level", "lo\"ud", "info"}};
    EXPECT_EQ(configState(Status(), none), ConfigState::Loaded);
    EXPECT_EQ(configState(Status(), one), ConfigState::ValuesReplaced);
    EXPECT_EQ(configState(Error("open kelvora.ini: no such file"), none), ConfigState::NotLoaded);
    // The quote inside the value is escaped, so the end of the value stays clear.
    EXPECT_EQ(problemText(one.front()),
              "[logging] level = \"lo\\\"ud\" is not allowed; using \"info\"");
}

// Files built to expand: each is refused with a clear error instead of costing memory.
class ConfigBoundTest : public ::testing::Test {
  protected:
    // Goes through a real file, so that the reader's file and expansion bounds and the
    // configuration's own link bound all take part.
    std::pair<AppConfig, Status> load(const std::string& text) {
        return loadFrom(dir_.write("k.ini", text));
    }
    testing::TempDir dir_;
};

TEST_F(ConfigBoundTest, ManyLinksExpandingOneLongValueAreRefused) {
    // One value near the per-value bound named by thousands of links: a small file that
    // once grew to 120 MB when every link was read (more links, more gigabytes).
    std::string text =
        "big = " + std::string(kIniMaxExpandedBytes - 1000, 'x') + "\n[support.links]\n";
    // Each link would expand to "L|" and nearly a full per-value bound: every value is allowed
    // alone, and only their sum is not.
    for (int i = 0; i < 2000; ++i) {
        text += numbered("l", i) + " = L|%(big)s\n";
    }
    // The file has to be under the size bound, or the refusal would come from there.
    ASSERT_LT(text.size(), kIniMaxFileBytes);
    auto [cfg, status] = load(text);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().has(kIniErrorLimit)) << status.error().text();
    // kIniErrorLimit also marks too many sections and keys, so the text tells which bound was hit.
    EXPECT_NE(status.error().text().find("replacements"), std::string::npos)
        << status.error().text();
    EXPECT_EQ(cfg, defaultConfig());
}

TEST_F(ConfigBoundTest, LinksPastTheBoundAreRefusedUpToItKept) {
    auto linkFile = [](std::size_t count) {
        std::string text = "[support]\nprovider_name = P\n[support.links]\n";
        for (std::size_t i = 0; i < count; ++i) {
            text += numbered("l", i) + " = " + numbered("L", i) + "|https://x.example/\n";
        }
        return text;
    };
    {
        auto [cfg, status] = load(linkFile(kMaxSupportLinks));
        ASSERT_TRUE(status.ok()) << status.error().text();
        ASSERT_EQ(cfg.Support.ExtraLinks.size(), kMaxSupportLinks);
        EXPECT_EQ(cfg.Support.ExtraLinks.back().Key, numbered("l", kMaxSupportLinks - 1));
    }
    {
        auto [cfg, status] = load(linkFile(kMaxSupportLinks + 1));
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().has(kConfigErrorLimit));
        // 65 is kMaxSupportLinks + 1, so the text also fixes the bound at 64.
        EXPECT_NE(status.error().text().find("[support.links] holds 65 links"), std::string::npos)
            << status.error().text();
        // No part of the refused file is kept, not even provider_name.
        EXPECT_EQ(cfg, defaultConfig());
    }
}

}  // namespace
}  // namespace kv::config
