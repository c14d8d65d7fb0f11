// Device and identity facts on Linux: the host name, /etc/os-release and the kernel
// release for the OS description, DMI for maker, model and serial, the password
// database for the user and `realm list` for a domain join.

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "common/small_file.h"
#include "common/text.h"
#include "platform/tool.h"
#include "sysinfo/device.h"
#include "sysinfo/device_platform.h"
#include "sysinfo/device_rules.h"
#include "sysinfo/linux_files.h"

namespace kv::sysinfo {

namespace {

// One DMI attribute, trimmed; empty when unreadable (the serial needs root).
std::string dmiValue(const char* name) {
    return readTrimmed(std::string("/sys/class/dmi/id/") + name);
}

bool machineIs64Bit(std::string_view machine) {
    return machine.find("64") != std::string_view::npos || machine == "s390x" || machine == "alpha";
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string userName() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 && suggested < 1 << 20 ? suggested : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return {};
    }
    return found->pw_name;
}

// The domain of the realm this machine is joined to, when the realm tool is installed
// and reports one.
std::string joinedRealm() {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    options.timeLimit = kRealmTimeLimit;
    platform::ToolRun run = platform::runTool("realm", {"list"}, options);
    if (!run.ok()) {
        return {};
    }
    return parseRealmList(run.output.out);
}

}  // namespace

std::string readWindowsVersion() {
    std::string osRelease = readSmallFile("/etc/os-release", 64 * 1024).value_or("");
    if (osRelease.empty()) {
        osRelease = readSmallFile("/usr/lib/os-release", 64 * 1024).value_or("");
    }
    utsname names{};
    bool haveNames = ::uname(&names) == 0;
    return formatOsDescription(osRelease, haveNames ? machineIs64Bit(names.machine) : false,
                               haveNames ? names.release : "");
}

bool isAzureADJoined() {
    return false;
}

DeviceInfo readDeviceFacts() {
    DeviceInfo info;
    info.Hostname = hostName();
    info.WindowsVersion = readWindowsVersion();
    info.Manufacturer = dmiValue("sys_vendor");
    info.Model = dmiValue("product_name");
    info.SerialNumber = dmiValue("product_serial");
    return info;
}

// The user as the password database names them: a domain user resolved through SSSD
// already carries the domain in the configured name form, a local user does not.
// DomainJoined and DomainName describe the machine's realm join.
IdentityInfo readIdentityFacts() {
    IdentityInfo info;
    info.LoggedInUser = userName();
    std::string realm = joinedRealm();
    info.DomainJoined = !realm.empty();
    info.DomainName = realm;
    return info;
}

}  // namespace kv::sysinfo
