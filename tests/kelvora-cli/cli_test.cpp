// kelvora-cli: the dispatcher's help and usage errors, the inventory command in the
// test process, and the built program run end to end (under Wine for the .exe).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "common/project_version.h"
#include "config/config.h"
#include "kelvora-cli/command.h"
#include "platform/process.h"
#include "support/build_paths.h"
#include "support/scoped_env.h"
#include "sysinfo/storage.h"

namespace kv::cli {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = runCli(args, config::defaultConfig(), out, err);
    return {status, out.str(), err.str()};
}

TEST(KelvoraCli, HelpAndUsageErrors) {
    for (const char* help : {"--help", "-h", "help"}) {
        CliRun r = run({help});
        EXPECT_EQ(r.status, kExitOk) << help;
        EXPECT_NE(r.out.find("Usage: kelvora-cli <command>"), std::string::npos) << help;
        EXPECT_NE(r.out.find("  inventory "), std::string::npos) << help;
        EXPECT_NE(r.out.find("  report "), std::string::npos) << help;
        EXPECT_EQ(r.err, "") << help;
    }
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "Usage: kelvora-cli <command>"},
        {{"inventroy"}, "kelvora-cli: unknown command \"inventroy\""},
        {{"--json"}, "kelvora-cli: unknown command \"--json\""},
        {{"inventory", "--all"}, "kelvora-cli inventory: unexpected argument \"--all\""},
        {{"inventory", "--help", "x"}, "kelvora-cli inventory: unexpected argument \"--help\""},
        // --json is the report's one option (report_command_test.cpp tries it with
        // stand-in probes); the inventory has none.
        {{"report", "--xml"}, "kelvora-cli report: unexpected argument \"--xml\""},
        {{"inventory", "--json"}, "kelvora-cli inventory: unexpected argument \"--json\""},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    for (std::string command : {"inventory", "report"}) {
        CliRun commandHelp = run({command, "--help"});
        EXPECT_EQ(commandHelp.status, kExitOk);
        EXPECT_NE(commandHelp.out.find("Usage: kelvora-cli " + command), std::string::npos);
    }
}

TEST(KelvoraCli, VersionAlone) {
    CliRun r = run({"--version"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "kelvora-cli " + std::string(kProjectVersion) + "\n");
    EXPECT_EQ(r.err, "");
    // With more after it, it is not the version request.
    CliRun extra = run({"--version", "inventory"});
    EXPECT_EQ(extra.status, kExitUsage);
    EXPECT_EQ(extra.out, "");
}

// The members every inventory object has when it did not fail.
void expectInventoryShape(const nlohmann::json& j) {
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 4u);
    const std::pair<const char*, std::vector<const char*>> members[] = {
        {"cpu",
         {"name", "manufacturer", "cores", "logical_processors", "enabled_cores", "max_clock_mhz",
          "current_clock_mhz", "virtualization", "multithreading"}},
        {"memory",
         {"total_bytes", "total", "total_slots", "used_slots", "free_slots", "module_count",
          "modules"}},
        {"storage", {"disk_count", "disks"}},
        {"adapters", {"count", "adapters"}},
    };
    for (const auto& [name, keys] : members) {
        ASSERT_TRUE(j.contains(name)) << name;
        const nlohmann::json& m = j[name];
        ASSERT_TRUE(m.is_object()) << name;
        if (m.contains("error")) {
            EXPECT_EQ(m.size(), 1u) << name;
            EXPECT_TRUE(m["error"].is_string() && !m["error"].get<std::string>().empty()) << name;
            continue;
        }
        for (const char* key : keys) {
            EXPECT_TRUE(m.contains(key)) << name << "." << key;
        }
    }
    // Every machine lists its adapters (an empty list when only the loopback is there).
    EXPECT_FALSE(j["adapters"].contains("error")) << j["adapters"].dump();
    for (const nlohmann::json& adapter : j["adapters"].value("adapters", nlohmann::json::array())) {
        for (const char* key : {"friendly_name", "description", "status", "interface_type", "mac",
                                "mtu", "addresses", "gateways", "dns_servers"}) {
            EXPECT_TRUE(adapter.contains(key)) << key;
        }
    }
}

TEST(KelvoraCli, InventoryPrintsOneJsonObject) {
    CliRun r = run({"inventory"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, "");
    nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    expectInventoryShape(j);
    Result<sysinfo::StorageInfo> storage = sysinfo::GetStorageInfo();
    if (storage.ok()) {
        EXPECT_EQ(j["storage"]["disk_count"], storage->Disks.size());
    } else {
        EXPECT_EQ(j["storage"]["error"], storage.error().text());
    }
}

TEST(KelvoraCli, ConfigNotice) {
    const Status missing(Error("open kelvora.ini: no such file"));
    const std::string notice =
        "kelvora-cli: failed to load config: open kelvora.ini: no such file\n"
        "kelvora-cli: using the built-in defaults\n";
    const struct {
        std::vector<std::string> args;
        Status loaded;
        bool namedOrPresent;
        std::string text;
    } cases[] = {
        // The report reads the configuration: a missing file is said, as kelvora says it.
        {{"report"}, missing, false, notice},
        {{"report"}, missing, true, notice},
        // The inventory does not: only a file that was named or is there.
        {{"inventory"}, missing, false, ""},
        {{"inventory"}, missing, true, notice},
        // Help and usage errors run nothing.
        {{"report", "--help"}, missing, false, ""},
        // The report as JSON reads it as well; a refused option runs nothing.
        {{"report", "--json"}, missing, false, notice},
        {{"report", "--json", "--xml"}, missing, false, ""},
        {{}, missing, false, ""},
        {{"report"}, Status(), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + (c.namedOrPresent ? " named" : ""));
        EXPECT_EQ(configNotice(c.args, c.loaded, c.namedOrPresent), c.text);
    }
}

TEST(KelvoraCli, ConfigNoticeNamesEveryValueThatWasReplaced) {
    const std::vector<config::ConfigProblem> problems = {
        {"[global] language", "klingon", "en"},
        {"[logging] format", "xml", "text"},
    };
    EXPECT_EQ(configNotice({"report"}, Status(), true, problems),
              "kelvora-cli: config: [global] language = \"klingon\" is not allowed; using "
              "\"en\"\n"
              "kelvora-cli: config: [logging] format = \"xml\" is not allowed; using \"text\"\n");
    // A file that did not load has no values to name: the failure alone is said.
    const std::string failed = configNotice({"report"}, Status(Error("bad")), true, problems);
    EXPECT_EQ(failed.find("klingon"), std::string::npos);
    EXPECT_NE(failed.find("using the built-in defaults"), std::string::npos);
}

TEST(KelvoraCliProgram, InventoryEndToEnd) {
    // A configuration file named but missing: a note on standard error, the defaults,
    // and the inventory all the same.
    Result<platform::ProcessOutput> r = [] {
        testsupport::ScopedEnv ini("KELVORA_INI_PATH",
                                   testsupport::nativePath(KELVORA_CLI_MISSING_INI));
        return platform::runProcess(testsupport::nativePath(KELVORA_CLI_EXE), {"inventory"});
    }();
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->exitCode, 0);
    EXPECT_TRUE(r->err.starts_with("kelvora-cli: failed to load config: ")) << r->err;
    EXPECT_NE(r->err.find("\nkelvora-cli: using the built-in defaults"), std::string::npos)
        << r->err;
    nlohmann::json j = nlohmann::json::parse(r->out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r->out;
    expectInventoryShape(j);
    std::printf("%s\n", j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());

    Result<platform::ProcessOutput> version =
        platform::runProcess(testsupport::nativePath(KELVORA_CLI_EXE), {"--version"});
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(version->exitCode, 0);
    std::string versionLine = version->out;
    std::erase(versionLine, '\r');
    EXPECT_EQ(versionLine, "kelvora-cli " + std::string(kProjectVersion) + "\n");

    Result<platform::ProcessOutput> usage =
        platform::runProcess(testsupport::nativePath(KELVORA_CLI_EXE), {"nonsense"});
    ASSERT_TRUE(usage.ok());
    EXPECT_EQ(usage->exitCode, 2);
    EXPECT_EQ(usage->out, "");
}

}  // namespace
}  // namespace kv::cli
