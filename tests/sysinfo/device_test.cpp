// The device and identity facts read from this machine: real Windows sources under
// Wine, real Linux sources here; the system tool is replaced by a stand-in placed first
// on the search path.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/process.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "sysinfo/device.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows_text.h"
#include "platform/wmi.h"
#endif

namespace kv::sysinfo {
namespace {

using kv::testsupport::readFile;

// The identity's tool is replaced by the stand-in for the tests of this fixture.
class StandinTool : public ::testing::Test {
  protected:
#ifdef _WIN32
    // The tool that the identity code starts on Windows; the rest of the fixture works with this
    // name on either platform.
    static constexpr const char* kTool = "dsregcmd";
#else
    // The tool started on Linux to list the realms.
    static constexpr const char* kTool = "realm";
#endif
    // Sets what the tool prints and how it exits from now on; a test may call it again to change
    // the answer. Text on standard error is part of each answer, so the tests also show that
    // diagnostics do not disturb the result.
    void respond(const std::string& output, int exitCode) {
        standins.out(kTool, output).err(kTool, "stand-in diagnostics on standard error\n");
        standins.exit(kTool, exitCode);
    }
    // The arguments of the last start.
    std::vector<std::string> receivedArgs() const {
        std::vector<kv::testsupport::StandinCall> calls = standins.calls();
        // The marker keeps a tool that was never started apart from one started without arguments,
        // and it avoids calling back() on an empty list.
        return calls.empty() ? std::vector<std::string>{"<not started>"} : calls.back().args;
    }

    // GoogleTest creates a new fixture object for each test, so this member and the answers set on
    // it last for one test.
    kv::testsupport::Standins standins;
};

#ifdef _WIN32
// Output with a banner, CRLF line ends and two other properties ending in Joined with the value
// NO, none of which may decide the result.
const std::string kJoined =
    "+----------------------------------------------------------------------+\r\n"
    "| Device State                                                         |\r\n"
    "+----------------------------------------------------------------------+\r\n"
    "\r\n"
    "             AzureAdJoined : YES\r\n"
    "          EnterpriseJoined : NO\r\n"
    "              DomainJoined : NO\r\n";

TEST(DeviceWindows, GetDeviceInfoReadsTheSystem) {
    auto [info, status] = GetDeviceInfo();
    ASSERT_TRUE(status.ok());
    // The values depend on the machine, so they are printed for the log while the checks below
    // stay general.
    std::printf("Hostname=%s\nWindowsVersion=%s\nManufacturer=%s\nModel=%s\nSerialNumber=%s\n",
                info.Hostname.c_str(), info.WindowsVersion.c_str(), info.Manufacturer.c_str(),
                info.Model.c_str(), info.SerialNumber.c_str());
    EXPECT_FALSE(info.Hostname.empty());
    EXPECT_NE(info.WindowsVersion.find("Windows"), std::string::npos) << info.WindowsVersion;
    EXPECT_NE(info.WindowsVersion.find(", 64 bit"), std::string::npos) << info.WindowsVersion;
    // The unknown-version text also contains "Windows", so the search above would not rule it out
    // by itself.
    EXPECT_NE(info.WindowsVersion, kUnknownWindowsVersion);
    EXPECT_NE(info.Manufacturer, "N/A");
    EXPECT_NE(info.Model, "N/A");
    EXPECT_FALSE(info.Manufacturer.empty());
    // The serial number may be the placeholder N/A, which manufacturer and model may not be; it
    // just must not be empty.
    EXPECT_FALSE(info.SerialNumber.empty());
}

TEST_F(StandinTool, DsregcmdDecidesAzureAdJoin) {
    respond(kJoined, 0);
    EXPECT_TRUE(isAzureADJoined());
    // receivedArgs reports the last start, and the program name is not part of the list.
    EXPECT_EQ(receivedArgs(), std::vector<std::string>{"/status"});

    respond("             AzureAdJoined : NO\r\n", 0);
    EXPECT_FALSE(isAzureADJoined());

    respond(kJoined, 1);  // a failing tool counts as not joined, whatever it printed
    EXPECT_FALSE(isAzureADJoined());
}

// The row type for the query below: wmiFields ties the property name to the member that receives
// it.
struct win32ComputerSystemDomain {
    std::string Domain;
    static std::vector<platform::WmiField<win32ComputerSystemDomain>> wmiFields() {
        return {{"Domain", &win32ComputerSystemDomain::Domain}};
    }
};

TEST_F(StandinTool, IdentityFromEnvironmentWmiAndDsregcmd) {
    // The answer is set before the first GetIdentityInfo call, which starts the tool for the Azure
    // AD flag.
    respond(kJoined, 0);
    kv::testsupport::ScopedEnv user("USERNAME", "alice");
    // Held in an optional so that this one variable can be changed halfway through the test while
    // user and computer stay as they are.
    std::optional<kv::testsupport::ScopedEnv> domain(std::in_place, "USERDOMAIN", "PC-0042");
    kv::testsupport::ScopedEnv computer("COMPUTERNAME", "PC-0042");
    IdentityInfo local = GetIdentityInfo();
    EXPECT_EQ(local.LoggedInUser, "PC-0042\\alice");
    // Domain and computer name are equal, which means a local account. The Azure AD flag comes
    // from the tool and is true all the same.
    EXPECT_FALSE(local.DomainJoined);
    EXPECT_EQ(local.DomainName, "PC-0042");
    EXPECT_TRUE(local.AzureADJoined);

    // Joined: the domain's name comes from WMI when it has one.
    std::vector<win32ComputerSystemDomain> rows;
    // The test asks WMI itself because the expected domain name depends on the machine.
    ASSERT_TRUE(platform::queryWMI("SELECT Domain FROM Win32_ComputerSystem", rows).ok());
    // Must hold before rows[0] is read below.
    ASSERT_FALSE(rows.empty());
    respond("AzureAdJoined : NO\r\n", 0);
    // Ends the old override before the new one starts, so the two do not overlap.
    domain.reset();
    domain.emplace("USERDOMAIN", "CORP");
    IdentityInfo joined = GetIdentityInfo();
    EXPECT_EQ(joined.LoggedInUser, "CORP\\alice");
    EXPECT_TRUE(joined.DomainJoined);
    // An empty name from WMI leaves the value of USERDOMAIN in place.
    EXPECT_EQ(joined.DomainName, rows[0].Domain.empty() ? "CORP" : rows[0].Domain);
    EXPECT_FALSE(joined.AzureADJoined);
    std::printf("WMI domain: %s\n", rows[0].Domain.c_str());
}
#else
// Returns a copy, not a view, so the result stays valid after the tool's output is gone. Text
// without lines gives an empty string.
std::string firstLine(std::string_view text) {
    std::vector<std::string_view> lines = splitLines(text);
    return lines.empty() ? std::string() : std::string(trimSpace(lines[0]));
}

// The same fact asked of a system tool, as a cross-check of our own reading.
std::string toolSays(const std::string& program, const std::vector<std::string>& args) {
    Result<platform::ProcessOutput> r = platform::runProcess(program, args);
    // A failed start or a nonzero exit gives a marker instead of an empty string, so a comparison
    // fails visibly and does not match an empty fact by accident. The result is dereferenced only
    // after ok() has been checked.
    return r.ok() && r->exitCode == 0 ? firstLine(r->out) : std::string("<failed>");
}

TEST(DeviceLinux, GetDeviceInfoReadsThisMachine) {
    auto [info, status] = GetDeviceInfo();
    ASSERT_TRUE(status.ok());
    std::printf("Hostname=%s\nWindowsVersion=%s\nManufacturer=%s\nModel=%s\nSerialNumber=%s\n",
                info.Hostname.c_str(), info.WindowsVersion.c_str(), info.Manufacturer.c_str(),
                info.Model.c_str(), info.SerialNumber.c_str());
    EXPECT_EQ(info.Hostname, toolSays("uname", {"-n"}));
    // The shell reads the file as assignments and follows the same order as formatOsDescription.
    // The form :- also treats an empty value as missing, so an empty PRETTY_NAME falls through to
    // NAME.
    std::string name = toolSays("sh", {"-c",
                                       ". /etc/os-release 2>/dev/null || . /usr/lib/os-release; "
                                       "echo \"${PRETTY_NAME:-${NAME:-Linux}}\""});
    // Anything other than 64 counts as 32 bit, including the marker of a failed call.
    std::string bits = toolSays("getconf", {"LONG_BIT"}) == "64" ? "64 bit" : "32 bit";
    EXPECT_EQ(info.WindowsVersion, name + ", " + bits + ", " + toolSays("uname", {"-r"}));

    for (auto [attribute, value] :
         {std::pair{"sys_vendor", info.Manufacturer}, std::pair{"product_name", info.Model},
          std::pair{"product_serial", info.SerialNumber}}) {
        // The attribute is read directly and trimmed, since these files end in a newline. If
        // nothing is left, the fact must be the placeholder.
        std::string raw(
            trimSpace(readFile(std::filesystem::path("/sys/class/dmi/id/") / attribute)));
        EXPECT_EQ(value, raw.empty() ? "N/A" : raw) << attribute;
    }
}

TEST_F(StandinTool, RealmListGivesTheDomainJoin) {
    // This block has both a configured state and a domain name, so it gives a join.
    respond(
        "corp.example.com\n  type: kerberos\n  realm-name: CORP.EXAMPLE.COM\n"
        "  domain-name: corp.example.com\n  configured: kerberos-member\n",
        0);
    IdentityInfo joined = GetIdentityInfo();
    EXPECT_EQ(receivedArgs(), std::vector<std::string>{"list"});
    // Only realm is replaced, so id is the real tool and names the user running the test.
    EXPECT_EQ(joined.LoggedInUser, toolSays("id", {"-un"}));
    EXPECT_TRUE(joined.DomainJoined);
    EXPECT_EQ(joined.DomainName, "corp.example.com");
    EXPECT_FALSE(joined.AzureADJoined);

    // A successful run that lists no realm means not joined, and the domain name stays empty.
    respond("", 0);
    IdentityInfo alone = GetIdentityInfo();
    EXPECT_FALSE(alone.DomainJoined);
    EXPECT_EQ(alone.DomainName, "");

    // The text alone would mean a join; the exit code of 1 must override it.
    respond("corp.example.com\n  configured: kerberos-member\n", 1);
    EXPECT_FALSE(GetIdentityInfo().DomainJoined);
}
#endif

}  // namespace
}  // namespace kv::sysinfo
