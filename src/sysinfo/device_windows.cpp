// Device and identity facts on Windows: the DNS host name, the CurrentVersion registry
// key, WMI, the environment and `dsregcmd /status`.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/tool.h"
#include "platform/windows_text.h"
#include "platform/wmi.h"
#include "sysinfo/device.h"

namespace kv::sysinfo {

namespace {

using platform::fromWide;
using platform::toWide;
using platform::WmiField;

// wmiFields pairs each WMI property name with the member that holds its value. The names match the
// SELECT list in GetDeviceInfo, so a new property has to be added in both places.
struct win32ComputerSystem {
    std::string Manufacturer;
    std::string Model;
    static std::vector<WmiField<win32ComputerSystem>> wmiFields() {
        return {{"Manufacturer", &win32ComputerSystem::Manufacturer},
                {"Model", &win32ComputerSystem::Model}};
    }
};

// Reads the same WMI class as win32ComputerSystem, but as its own record, because GetIdentityInfo
// selects Domain alone and the field list mirrors that query.
struct win32ComputerSystemDomain {
    std::string Domain;
    static std::vector<WmiField<win32ComputerSystemDomain>> wmiFields() {
        return {{"Domain", &win32ComputerSystemDomain::Domain}};
    }
};

struct win32BIOS {
    std::string SerialNumber;
    static std::vector<WmiField<win32BIOS>> wmiFields() {
        return {{"SerialNumber", &win32BIOS::SerialNumber}};
    }
};

// A registry key closed on every way out.
class RegistryKey {
  public:
    RegistryKey() = default;
    // The object owns its handle, so a copy would close the same key twice.
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (key_ != nullptr) {
            ::RegCloseKey(key_);
        }
    }
    // Hands RegOpenKeyExW the address to write the handle to. Use it once per object: a second
    // open would overwrite the first handle without closing it.
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// A REG_SZ or REG_EXPAND_SZ value (not expanded); empty when missing or of another type.
std::string readText(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD size = 0;
    // The first call passes no buffer and learns only type and size, so a wrong type, an empty
    // value or one above 64 KiB is turned away before anything is allocated.
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > 64 * 1024) {
        return {};
    }
    // Size is in bytes and need not be even or cover a terminator, hence the spare character: 10
    // bytes give room for 6 characters.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    // The value may be replaced between the two calls. One that has outgrown the buffer makes this
    // call fail, and the type is checked again for the same reason.
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                           &got) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    // The byte count includes any stored terminators, which must not end up inside the string.
    // "23H2" stored with its terminator is 10 bytes, so 5 characters, of which the loop below
    // drops one.
    value.resize(got / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') {
        value.pop_back();
    }
    return fromWide(value);
}

// A REG_DWORD or REG_QWORD value; nothing when missing or of another type.
std::optional<std::uint64_t> readInteger(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    std::uint64_t value = 0;
    // Eight bytes hold either integer type; a longer value makes the query fail and so yields
    // nothing.
    DWORD size = sizeof value;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        // A REG_DWORD fills only the low four bytes of the zeroed variable, as Windows is
        // little-endian.
        return static_cast<std::uint64_t>(static_cast<DWORD>(value & 0xFFFFFFFFu));
    }
    if (type == REG_QWORD && size == sizeof(std::uint64_t)) {
        return value;
    }
    return std::nullopt;
}

std::string environmentValue(const wchar_t* name) {
    // With no buffer the call returns the size including the terminator, or 0 when the variable is
    // not set.
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    DWORD got = ::GetEnvironmentVariableW(name, value.data(), size);
    // On success the length comes back without the terminator, so it is below size: "alice" gives
    // 6 first and 5 now. A result of size or more means the variable grew in between, and 0 means
    // it is empty or gone.
    if (got == 0 || got >= size) {
        return {};
    }
    value.resize(got);
    return fromWide(value);
}

std::string physicalDnsHostName() {
    DWORD size = 0;
    ::GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
    // The sizing call is expected to fail; what counts is the size it leaves behind, terminator
    // included.
    if (size == 0) {
        return {};
    }
    std::wstring name(size, L'\0');
    if (!::GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size)) {
        return {};
    }
    // The successful call has set size to the length without the terminator, so this cuts the
    // terminator off.
    name.resize(size);
    return fromWide(name);
}

}  // namespace

std::string readWindowsVersion() {
    WindowsVersionValues values;
    RegistryKey key;
    // KEY_WOW64_64KEY selects the 64-bit registry view, so a 32-bit process is not redirected to
    // the separate 32-bit copy of the key.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                        KEY_READ | KEY_WOW64_64KEY, key.put()) == ERROR_SUCCESS) {
        // Lets formatWindowsVersion tell a key that did not open from one whose values are
        // missing; the other fields would look the same in both cases.
        values.keyOpened = true;
        values.ProductName = readText(key.get(), L"ProductName");
        values.CurrentBuildNumber = readText(key.get(), L"CurrentBuildNumber");
        values.DisplayVersion = readText(key.get(), L"DisplayVersion");
        values.UBR = readInteger(key.get(), L"UBR");
    }
    return formatWindowsVersion(values);
}

bool isAzureADJoined() {
    platform::ProcessOptions options;
    options.stderrMode = platform::StderrMode::Discard;
    options.timeLimit = kDsregcmdTimeLimit;
    platform::ToolRun run = platform::runTool("dsregcmd", {"/status"}, options);
    if (!run.ok()) {
        return false;
    }
    return parseAzureAdJoined(run.output.out);
}

std::pair<DeviceInfo, Status> GetDeviceInfo() {
    DeviceInfo info;
    info.Hostname = physicalDnsHostName();
    info.WindowsVersion = readWindowsVersion();
    std::vector<win32ComputerSystem> systems;
    // The two WMI queries stand alone: if one fails or returns no rows, only its own fields stay
    // empty.
    if (platform::queryWMI("SELECT Manufacturer, Model FROM Win32_ComputerSystem", systems).ok() &&
        !systems.empty()) {
        info.Manufacturer = systems[0].Manufacturer;
        info.Model = systems[0].Model;
    }
    std::vector<win32BIOS> bios;
    if (platform::queryWMI("SELECT SerialNumber FROM Win32_BIOS", bios).ok() && !bios.empty()) {
        info.SerialNumber = bios[0].SerialNumber;
    }
    // Has to come after both queries, because it fills only the fields that are still empty.
    applyDevicePlaceholders(info);
    return {info, Status()};
}

IdentityInfo GetIdentityInfo() {
    IdentityInfo info =
        identityFromEnvironment(environmentValue(L"USERNAME"), environmentValue(L"USERDOMAIN"),
                                environmentValue(L"COMPUTERNAME"));
    // WMI's Domain holds the workgroup name on a machine outside a domain, so it is asked only
    // once the environment points to a domain. A failed query or an empty answer keeps the name
    // from USERDOMAIN.
    if (info.DomainJoined) {
        std::vector<win32ComputerSystemDomain> rows;
        if (platform::queryWMI("SELECT Domain FROM Win32_ComputerSystem", rows).ok() &&
            !rows.empty() && !rows[0].Domain.empty()) {
            info.DomainName = rows[0].Domain;
        }
    }
    // Runs whatever the domain check found, since an Azure AD join does not depend on it. The
    // caller waits here until the tool ends or its time limit passes.
    info.AzureADJoined = isAzureADJoined();
    return info;
}

}  // namespace kv::sysinfo
