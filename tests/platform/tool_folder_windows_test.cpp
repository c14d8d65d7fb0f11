// The Windows programs start the system tools from the system folder, never through the
// search path: a folder put first on PATH (the way a user-writable entry gets there) does
// not supply a tool, not even one the system folder lacks.

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/windows_text.h"
#include "platform/process.h"
#include "platform/tool_folder_windows.h"
#include "support/build_paths.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"
#include "support/standin.h"

namespace kv::platform {
namespace {

using kv::testsupport::nativePath;
using kv::testsupport::ScopedEnv;
using kv::testsupport::ScratchDir;

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

TEST(SystemTools, AStandInEarlierOnTheSearchPathIsNotRun) {
    // The stand-in folder first on PATH, as a planted folder would be; no file beside
    // this program, so the system folder is the only source.
    ScratchDir record("planted");
    ScopedEnv path("PATH", kv::testsupport::pathWithFolderFirst(nativePath(KV_STANDIN_TOOLS_DIR)));
    ScopedEnv dir("KV_STANDIN_DIR", record.str());
    ASSERT_TRUE(toolFolderOverride().empty());

    ProcessOptions options;
    options.timeLimit = std::chrono::seconds(60);
    options.stderrMode = StderrMode::Merge;
    // Tools Wine has: they start from the system folder (asked for their usage only).
    const std::vector<std::vector<std::string>> present = {
        {"ipconfig", "/?"}, {"ping", "/?"}, {"powershell", "-NoProfile", "-Command", "exit"}};
    for (const std::vector<std::string>& call : present) {
        Result<ProcessOutput> r = runProcess(
            call.front(), std::vector<std::string>(call.begin() + 1, call.end()), options);
        EXPECT_TRUE(r.ok()) << call.front() << ": " << r.error().text();
    }
    // Tools Wine lacks: a start failure naming the system folder, not the stand-in.
    for (const char* tool : {"pktmon", "nltest", "dsregcmd"}) {
        Result<ProcessOutput> r = runProcess(tool, {}, options);
        ASSERT_FALSE(r.ok()) << tool << " was started from somewhere";
        EXPECT_TRUE(r.error().has(kStartFailed));
        EXPECT_NE(r.error().text().find("not found in the system folder"), std::string::npos)
            << r.error().text();
    }
    EXPECT_FALSE(std::filesystem::exists(record.path() / "calls.log"))
        << "a stand-in on the search path ran:\n"
        << kv::testsupport::readFile(record.path() / "calls.log");
}

TEST(SystemTools, WhereEachToolIsLookedFor) {
    const std::wstring system = systemFolder();
    ASSERT_FALSE(system.empty());
    wchar_t expected[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(expected, MAX_PATH), 0u);
    EXPECT_EQ(lower(system), lower(expected));

    EXPECT_EQ(systemToolBase(L"C:\\Windows\\system32", L"ping"), L"C:\\Windows\\system32\\ping");
    EXPECT_EQ(systemToolBase(L"C:\\Windows\\system32\\", L"nltest"),
              L"C:\\Windows\\system32\\nltest");
    for (const wchar_t* name : {L"powershell", L"PowerShell"}) {
        EXPECT_EQ(systemToolBase(L"C:\\Windows\\system32", name),
                  L"C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\" + std::wstring(name));
    }
}

TEST(SystemTools, TheFileBesideTheProgramNamesTheStandIns) {
    {
        kv::testsupport::Standins standins;
        EXPECT_EQ(lower(toolFolderOverride()), lower(kv::toWide(nativePath(KV_STANDIN_TOOLS_DIR))));
        standins.exit("nltest", 3);
        Result<ProcessOutput> r = runProcess("nltest", {"/dsgetdc:x"});
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->exitCode, 3);
        EXPECT_EQ(standins.commandLines(),
                  (std::vector<std::vector<std::string>>{{"nltest", "/dsgetdc:x"}}));
        // A tool the stand-in folder lacks still comes from the system folder.
        Result<ProcessOutput> cmd = runProcess("cmd", {"/c", "exit 4"});
        ASSERT_TRUE(cmd.ok()) << cmd.error().text();
        EXPECT_EQ(cmd->exitCode, 4);
    }
    EXPECT_TRUE(toolFolderOverride().empty()) << "the file goes with the stand-ins";
}

}  // namespace
}  // namespace kv::platform
