/*
 * Checks how Load() turns an INI file into an AppConfig, and which path is opened when several
 * could be. Tests based on LoadTest write real files in a temporary directory, call Load() and
 * compare the result with the expected AppConfig, mostly as a whole so that a stray change in
 * another field also fails. Table tests cover one key or rule per row. The helpers splitAndTrim,
 * parseLabelURL and parseBoolWord are tested directly on strings, without files.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "config/config_ini.h"
#include "config/test_env.h"

namespace kv::config {
namespace {

using testing::with;

using Strings = std::vector<std::string>;

// Runs each test in a fresh working directory with KELVORA_INI_PATH unset.
class LoadTest : public ::testing::Test {
  protected:
    // The old directory must be saved before the switch, because TearDown returns to it. The
    // working directory belongs to the whole process, so tests using this fixture can't run in
    // parallel threads.
    void SetUp() override {
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time dir_ deletes it. Windows refuses to remove a directory that is some process's
    // current one.
    void TearDown() override { std::filesystem::current_path(oldCwd_); }

    // Writes kelvora.ini in the working directory.
    void writeIni(const std::string& text) { dir_.write("kelvora.ini", text); }

    testing::TempDir dir_;
    // Lasts for the whole test. A test that needs the variable set declares its own ScopedEnv in
    // an inner scope or later in its body, so that one ends first.
    testing::ScopedEnv env_{"KELVORA_INI_PATH", std::nullopt};

  private:
    std::filesystem::path oldCwd_;
};

TEST_F(LoadTest, NoFileGivesDefaultsAndError) {
    auto [cfg, status] = Load();
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().has(kIniErrorOpen));
    // rfind with position 0 can match only at the start, so this is a prefix test. The reason
    // after the colon is left unchecked and is printed on failure.
    EXPECT_EQ(status.error().text().rfind("open kelvora.ini: ", 0), 0u) << status.error().text();
    EXPECT_EQ(cfg, defaultConfig());
    // These literals pin the defaults themselves. The comparison above would still pass if
    // defaultConfig() changed.
    EXPECT_EQ(cfg.Language, "en");
    EXPECT_EQ(cfg.Logging.Level, "info");
    EXPECT_EQ(cfg.Logging.Format, "text");
    EXPECT_EQ(cfg.Logging.Output, "file");
    EXPECT_TRUE(cfg.Support.Phones.empty());
    EXPECT_TRUE(cfg.Support.ExtraLinks.empty());
    EXPECT_TRUE(cfg.DNS.TestHosts.empty());
    EXPECT_FALSE(cfg.CreateDesktopShortcut);
}

TEST_F(LoadTest, ReadsEveryKey) {
    // Mixes the accepted notations in one file: a byte-order mark before a comment, CRLF line
    // ends, both = and : as delimiters, and values in double quotes, in backquotes and bare.
    writeIni(
        "\xEF\xBB\xBF; Kelvora settings\r\n"
        "[global]\r\n"
        "language = cs\r\n"
        "create_desktop_shortcut = yes\r\n"
        "\r\n"
        "[support]\r\n"
        "provider_name = \"ACME IT Services\"\r\n"
        "phones = +420 123 456 789, +420 987 654 321\r\n"
        "ticket_url = support@acme.example\r\n"
        "self_service_url: https://help.acme.example/portal\r\n"
        "\r\n"
        "[support.links]\r\n"
        "wiki = Wiki | https://wiki.acme.example\r\n"
        "status = Status page|https://status.acme.example\r\n"
        "\r\n"
        "[dns]\r\n"
        "test_hosts = acme.example, intranet.acme.example\r\n"
        "\r\n"
        "[logging]\r\n"
        "level = debug\r\n"
        "format = json\r\n"
        "output = stderr\r\n"
        "file_path = `C:\\ProgramData\\Kelvora\\logs\\kelvora.log`\r\n"
        "include_stacktrace = maybe\r\n"
        "redact_keys = user , domain\r\n");
    auto [cfg, status] = Load();
    ASSERT_TRUE(status.ok()) << status.error().text();

    AppConfig want;
    want.Language = "cs";
    want.CreateDesktopShortcut = true;
    want.Support.ProviderName = "ACME IT Services";
    want.Support.Phones = {"+420 123 456 789", "+420 987 654 321"};
    want.Support.TicketURL = "support@acme.example";
    want.Support.SelfServiceURL = "https://help.acme.example/portal";
    // Each link holds label, URL and the key it was filed under. Spaces around the bar make no
    // difference: "Wiki | https..." and "Status page|https..." are both trimmed.
    want.Support.ExtraLinks = {{"Wiki", "https://wiki.acme.example", "wiki"},
                               {"Status page", "https://status.acme.example", "status"}};
    want.DNS.TestHosts = {"acme.example", "intranet.acme.example"};
    want.Logging.Level = "debug";
    want.Logging.Format = "json";
    want.Logging.Output = "stderr";
    want.Logging.FilePath = "C:\\ProgramData\\Kelvora\\logs\\kelvora.log";
    // Not a boolean word, yet the load succeeds, because this field keeps the text as written. The
    // same goes for redact_keys below, which isn't split or trimmed around its comma as phones is.
    want.Logging.IncludeStacktrace = "maybe";
    want.Logging.RedactKeys = "user , domain";
    EXPECT_EQ(cfg, want);
}

TEST_F(LoadTest, EnvironmentPath) {
    // Both files exist with different languages, so the value read shows which one was opened.
    writeIni("[global]\nlanguage = from_cwd\n");
    auto other = dir_.write("other.ini", "[global]\nlanguage = from_env\n");

    {
        testing::ScopedEnv set("KELVORA_INI_PATH", other);
        EXPECT_EQ(configPath(), other);
        auto [cfg, status] = Load();
        ASSERT_TRUE(status.ok()) << status.error().text();
        EXPECT_EQ(cfg.Language, "from_env");
    }
    {
        // Empty counts as unset: the working directory's kelvora.ini.
        testing::ScopedEnv empty("KELVORA_INI_PATH", std::string());
        EXPECT_EQ(configPath(), "kelvora.ini");
        auto [cfg, status] = Load();
        ASSERT_TRUE(status.ok()) << status.error().text();
        EXPECT_EQ(cfg.Language, "from_cwd");
    }
    {
        // A path named by the variable is final. A valid kelvora.ini still sits in the working
        // directory, but the load fails instead of falling back to it.
        const std::string missing = testing::utf8(dir_.path() / "missing.ini");
        testing::ScopedEnv set("KELVORA_INI_PATH", missing);
        auto [cfg, status] = Load();
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().text().rfind("open " + missing + ": ", 0), 0u);
        EXPECT_EQ(cfg, defaultConfig());
    }
}

// Without KELVORA_INI_PATH: the working directory's file first, then the computer-wide one.
TEST_F(LoadTest, WorkingFolderThenComputerWideFile) {
    const std::string systemFile = dir_.write("system.ini", "[global]\nlanguage = from_system\n");
    // A directory with an .ini name exists but can't be read as a file, so it tests that existence
    // alone isn't enough.
    std::filesystem::create_directory(dir_.path() / "folder.ini");
    const std::string folder = dir_.str("folder.ini");
    const std::string missing = dir_.str("missing.ini");
    // workingFile says whether kelvora.ini exists before the call, systemFile is the computer-wide
    // candidate (empty for none), and chosen is the expected path.
    const struct Case {
        const char* name;
        bool workingFile;
        std::string systemFile;
        std::string chosen;
    } cases[] = {
        {"working folder wins", true, systemFile, "kelvora.ini"},
        {"computer-wide file when the folder has none", false, systemFile, systemFile},
        {"neither: the working folder's name", false, missing, "kelvora.ini"},
        {"no computer-wide location", false, "", "kelvora.ini"},
        {"a folder is not a file", false, folder, "kelvora.ini"},
    };
    for (const Case& c : cases) {
        // Clears the file left by an earlier row, which would otherwise win in all later ones.
        // Removing a file that isn't there is no error.
        std::filesystem::remove("kelvora.ini");
        if (c.workingFile) {
            writeIni("[global]\nlanguage = from_cwd\n");
        }
        EXPECT_EQ(chooseConfigPath(c.systemFile), c.chosen) << c.name;
    }
}

#ifdef _WIN32
// On Windows the computer-wide file lives in the common application data folder.
TEST_F(LoadTest, ProgramDataFileIsRead) {
    // Points the common folder into the temporary directory, so the test neither depends on nor
    // changes the real one.
    testing::ScopedEnv programData("PROGRAMDATA", dir_.str());
    EXPECT_EQ(systemConfigPath(), dir_.str() + "\\Kelvora\\kelvora.ini");
    std::filesystem::create_directory(dir_.path() / "Kelvora");
    dir_.write("Kelvora/kelvora.ini", "[global]\nlanguage = from_programdata\n");
    EXPECT_EQ(configPath(), systemConfigPath());
    auto [cfg, status] = Load();
    ASSERT_TRUE(status.ok()) << status.error().text();
    EXPECT_EQ(cfg.Language, "from_programdata");

    // The computer-wide file is still there, so this shows that the working directory's file takes
    // precedence over it.
    writeIni("[global]\nlanguage = from_cwd\n");
    EXPECT_EQ(Load().first.Language, "from_cwd");

    testing::ScopedEnv unset("PROGRAMDATA", std::nullopt);
    EXPECT_EQ(systemConfigPath(), "");
}
#else
TEST(SystemConfigPath, IsInEtc) {
    EXPECT_EQ(systemConfigPath(), "/etc/kelvora/kelvora.ini");
}
#endif

TEST_F(LoadTest, EnvironmentPathWithCzechLetters) {
    // The two escaped bytes are one letter in UTF-8. The path has to survive both the environment
    // variable and the opening of the file.
    auto path = dir_.write("nastaven\xC3\xAD.ini", "[global]\nlanguage = cz\n");
    testing::ScopedEnv set("KELVORA_INI_PATH", path);
    auto [cfg, status] = Load();
    ASSERT_TRUE(status.ok()) << status.error().text();
    EXPECT_EQ(cfg.Language, "cz");
}

TEST_F(LoadTest, BrokenFileGivesOnlyDefaults) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"missing_delimiter",
         "[global]\nlanguage = cs\n[support]\nprovider_name = ACME\nphones = 1,2\nthis line is "
         "wrong\n[logging]\nlevel = debug\n",
         "kelvora.ini: line 6: key-value delimiter not found: \"this line is wrong\""},
        {"unclosed_section", "[global]\nlanguage = cs\n[support\nprovider_name = ACME\n",
         "kelvora.ini: line 3: unclosed section header: \"[support\""},
    };
    for (const Case& c : cases) {
        writeIni(c.text);
        auto [cfg, status] = Load();
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_TRUE(status.error().has(kIniErrorSyntax)) << c.name;
        EXPECT_EQ(status.error().text(), c.error) << c.name;
        EXPECT_EQ(cfg, defaultConfig()) << c.name;
    }
}

TEST_F(LoadTest, UTF16FileGivesDefaults) {
    // "[global]\nlanguage=cs\n" saved as UTF-16LE with its byte-order mark.
    std::string text = "\xFF\xFE";
    for (char ch : std::string("[global]\nlanguage=cs\n")) {
        // An ASCII character in UTF-16LE is its own byte followed by a zero byte, so 'g' becomes
        // 67 00. The string carries its length, so the zeros reach the file.
        text.push_back(ch);
        text.push_back('\0');
    }
    writeIni(text);
    auto [cfg, status] = Load();
    EXPECT_EQ(cfg, defaultConfig());
}

// One key of the file and the field it fills.
struct FieldCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::string ini;
    AppConfig want;
};

class LoadFieldTest : public LoadTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(LoadFieldTest, Reads) {
    writeIni(GetParam().ini);
    auto [cfg, status] = Load();
    ASSERT_TRUE(status.ok()) << status.error().text();
    EXPECT_EQ(cfg, GetParam().want);
}

// Rows expecting AppConfig{} show input that changes nothing. The ticket_url rows show the quoting
// rule: # and ; cut a value even inside double quotes, leaving the opening quote in place, while
// backquotes keep the whole text.
const FieldCase kFieldCases[] = {
    {"empty_language_is_en", "[global]\nlanguage =\n", AppConfig{}},
    {"language_as_written", "[global]\nlanguage = cs-CZ\n",
     with([](AppConfig& c) { c.Language = "cs-CZ"; })},
    {"empty_level_is_info", "[logging]\nlevel =\nformat =\noutput =\n", AppConfig{}},
    {"phones_dropped_empties", "[support]\nphones = 111,,222 ,\n", with([](AppConfig& c) {
         c.Support.Phones = {"111", "222"};
     })},
    {"hash_cuts_ticket_url", "[support]\nticket_url = https://desk.example/#/new\n",
     with([](AppConfig& c) { c.Support.TicketURL = "https://desk.example/"; })},
    {"semicolon_cuts_ticket_url", "[support]\nticket_url = \"https://desk.example/a;b\"\n",
     with([](AppConfig& c) { c.Support.TicketURL = "\"https://desk.example/a"; })},
    {"backquotes_keep_ticket_url", "[support]\nticket_url = `https://desk.example/#/new;x`\n",
     with([](AppConfig& c) { c.Support.TicketURL = "https://desk.example/#/new;x"; })},
    {"quoted_provider", "[support]\nprovider_name = 'Helpdesk'\n",
     with([](AppConfig& c) { c.Support.ProviderName = "Helpdesk"; })},
    {"reference_in_url",
     "base = https://desk.example\n[support]\nticket_url = %(base)s/new\n"
     "self_service_url = %(base)s/self\n",
     with([](AppConfig& c) {
         // base stands before any section header, yet %(base)s finds it from inside [support].
         c.Support.TicketURL = "https://desk.example/new";
         c.Support.SelfServiceURL = "https://desk.example/self";
     })},
    {"links_in_file_order_names_ignored",
     "[support.links]\nz = Zed|https://z.example\na = Aye|https://a.example\n",
     with([](AppConfig& c) {
         // File order is kept, not sorted by key: z comes before a.
         c.Support.ExtraLinks = {{"Zed", "https://z.example", "z"},
                                 {"Aye", "https://a.example", "a"}};
     })},
    {"invalid_links_skipped",
     "[support.links]\nnobar = https://x.example\nblank_label =   | https://x.example\n"
     "blank_url = Label |  \nempty =\ngood = Good|https://g.example\n",
     with([](AppConfig& c) {
         // The four rows before this one lack a bar, a label, a URL or everything. Each is skipped
         // without failing the load.
         c.Support.ExtraLinks = {{"Good", "https://g.example", "good"}};
     })},
    {"second_bar_stays_in_url", "[support.links]\nk = Search | https://s.example/?q=a|b\n",
     with([](AppConfig& c) {
         c.Support.ExtraLinks = {{"Search", "https://s.example/?q=a|b", "k"}};
     })},
    {"repeated_link_key_last_value_first_place",
     "[support.links]\na = A|https://a1\nb = B|https://b\na = A2|https://a2\n",
     with([](AppConfig& c) {
         // The third line replaces the value of a but not its position, so A2 comes before B.
         c.Support.ExtraLinks = {{"A2", "https://a2", "a"}, {"B", "https://b", "b"}};
     })},
    {"repeated_sections_merge",
     "[support]\nprovider_name = First\n[dns]\ntest_hosts = a\n[support]\nprovider_name = "
     "Second\nphones = 1\n",
     with([](AppConfig& c) {
         // The second [support] overrides provider_name and adds phones to the same section.
         c.Support.ProviderName = "Second";
         c.Support.Phones = {"1"};
         c.DNS.TestHosts = {"a"};
     })},
    {"default_section_not_read", "language = cs\n[DEFAULT]\nlevel = debug\n", AppConfig{}},
    {"sections_case_sensitive", "[Global]\nlanguage = cs\n[global]\nLanguage = de\n", AppConfig{}},
    {"logging_as_written",
     "[logging]\nfile_path = logs/k.log\ninclude_stacktrace = TRUE\nredact_keys = a,,b\n",
     with([](AppConfig& c) {
         c.Logging.FilePath = "logs/k.log";
         c.Logging.IncludeStacktrace = "TRUE";
         c.Logging.RedactKeys = "a,,b";
     })},
    {"shortcut_not_a_word", "[global]\ncreate_desktop_shortcut = sure\n", AppConfig{}},
    {"shortcut_true", "[global]\ncreate_desktop_shortcut = On\n",
     with([](AppConfig& c) { c.CreateDesktopShortcut = true; })},
    {"test_hosts_list", "[dns]\ntest_hosts = , a.example ,b.example,,\n", with([](AppConfig& c) {
         c.DNS.TestHosts = {"a.example", "b.example"};
     })},
};

INSTANTIATE_TEST_SUITE_P(Keys, LoadFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Trimming comes before the check for empty items, so "a, ,b," gives a and b. Spaces inside an
// item stay, and so do the order and any leading text.
TEST(SplitAndTrimTest, Cases) {
    struct Case {
        std::string in;
        Strings want;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a, ,b,", {"a", "b"}},
        {"111,,222 ,", {"111", "222"}},
        {" , ,\t", {}},
        {" x y , z ", {"x y", "z"}},
        {"c,b,a", {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitAndTrim(c.in), c.want) << '"' << c.in << '"';
    }
}

// Only the first bar splits, so "A|b|c" gives A and "b|c". A missing half comes back empty beside
// the other one, so the caller must check both; without a bar both are empty, even if there is
// text.
TEST(ParseLabelURLTest, Cases) {
    struct Case {
        std::string in;
        std::string label;
        std::string url;
    };
    const Case cases[] = {
        {"Wiki|https://w", "Wiki", "https://w"},
        {"  Wiki  |  https://w  ", "Wiki", "https://w"},
        {"no bar here", "", ""},
        {"", "", ""},
        {"   |https://w", "", "https://w"},
        {"Label|", "Label", ""},
        {"A|b|c", "A", "b|c"},
        {"|", "", ""},
    };
    for (const Case& c : cases) {
        auto [label, url] = parseLabelURL(c.in);
        EXPECT_EQ(label, c.label) << '"' << c.in << '"';
        EXPECT_EQ(url, c.url) << '"' << c.in << '"';
    }
}

// The match is against a fixed list, not case-insensitive: y is accepted but Y isn't. Input isn't
// trimmed either, so "yes " is refused. An empty optional keeps unknown words apart from false.
TEST(ParseBoolWordTest, AcceptsExactlyTheWords) {
    for (const char* w :
         {"1", "t", "T", "true", "TRUE", "True", "y", "YES", "yes", "Yes", "ON", "on", "On"}) {
        EXPECT_EQ(parseBoolWord(w), std::optional<bool>(true)) << w;
    }
    for (const char* w :
         {"0", "f", "F", "false", "FALSE", "False", "n", "NO", "no", "No", "OFF", "off", "Off"}) {
        EXPECT_EQ(parseBoolWord(w), std::optional<bool>(false)) << w;
    }
    for (const char* w :
         {"", "Y", "N", "tRUE", "oN", "yes ", " 1", "2", "enabled", "TrUe", "nO", "oFF"}) {
        EXPECT_EQ(parseBoolWord(w), std::nullopt) << '"' << w << '"';
    }
}

}  // namespace
}  // namespace kv::config
