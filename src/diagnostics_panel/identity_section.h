#pragma once
// The identity section: who is signed in and how the computer is joined, and the
// directory line (the Microsoft cloud sign-in endpoint, or the domain controller with
// its full name) refreshed on every tick of the panel's schedule.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "logging/logger.h"
#include "services/network_operations.h"

namespace kv::diagnostics_panel {

// A line split into its caption ("User:") and its value, so that the values of a section
// line up in one column. Shown together they read as the catalog's text.
struct CaptionedLine {
    std::string caption;
    std::string value;
};

// Splits the catalog text `format` after its first ": " and fills the value part with
// `value` ("User: %s" → "User:", value). A text without ": " is all value.
CaptionedLine captionedLine(std::string_view format, std::string_view value = {});

struct IdentityLines {
    CaptionedLine user;
    CaptionedLine domainJoined;
    CaptionedLine domain;
    // The directory line's first text, for a computer joined to the cloud or a domain.
    std::optional<CaptionedLine> directory;
};

IdentityLines identityLines(const kv::sysinfo::IdentityInfo& identity, std::string_view lang);

// Which probe the directory line runs: the cloud one when the device is joined to Azure
// AD (also when it is in a domain too), the domain controller one for a domain with a
// name, else none.
enum class DirectoryProbe { None, Cloud, DomainController };
DirectoryProbe directoryProbeFor(const kv::sysinfo::IdentityInfo& identity);

// "Good" below 50 ms, "Fair" up to 149 ms, "Poor" from 150 ms.
std::string statusWord(std::chrono::milliseconds rtt, std::string_view lang);

struct CloudProbeResult {
    kv::netdiag::PingTarget endpoint;
    kv::netdiag::PingResult ping;
};

struct ControllerProbeResult {
    kv::netdiag::PingResult ping;  // an empty failed result when no controller was found
    Result<std::string> fqdn = std::string();
};

using DirectoryProbeResult = std::variant<CloudProbeResult, ControllerProbeResult>;

// Runs the probe `directoryProbeFor` chooses: pings the first cloud sign-in endpoint, or
// finds the domain controller and its full name and pings it. None for DirectoryProbe::None.
std::optional<DirectoryProbeResult> probeDirectory(kv::services::NetworkOperations& ops,
                                                   const kv::sysinfo::IdentityInfo& identity);

// The directory line of a finished probe: "Microsoft login: Good (12 ms) — <host>" or
// "DC: Good (12 ms) — dc1.corp.example.com".
CaptionedLine directoryLine(const DirectoryProbeResult& result, std::string_view lang);

// The fields of the "identity_info" record.
kv::logging::Fields identityInfoFields(const kv::sysinfo::IdentityInfo& identity);

}  // namespace kv::diagnostics_panel
