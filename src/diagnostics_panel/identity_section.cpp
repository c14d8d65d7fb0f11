/*
 * Describes the user and how the computer is joined, then probes one directory host and words the
 * outcome. identityLines gives the text available at once, including a first directory text;
 * probeDirectory does the network work that directoryProbeFor selects, and directoryLine words its
 * result. The variant records which probe ran, so directoryLine needs no IdentityInfo to pick the
 * caption.
 */
#include "diagnostics_panel/identity_section.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"
#include "common/text.h"

namespace kv::diagnostics_panel {

using kv::catalog::fillFormat;
using kv::catalog::tr;
using kv::netdiag::PingResult;
using kv::netdiag::PingTarget;

namespace {

constexpr std::string_view kDash = " \u2014 ";

// "Good (12 ms)".
std::string wordAndTime(const PingResult& ping, std::string_view lang) {
    return fillFormat("%s (%d ms)",
                      {statusWord(ping.AvgRTT, lang), kv::decimal(ping.AvgRTT.count())});
}

// The host is shown on both paths, so a failed ping still tells which endpoint was tried.
std::string cloudValue(const CloudProbeResult& r, std::string_view lang) {
    if (r.ping.Success) {
        return wordAndTime(r.ping, lang) + std::string(kDash) + r.endpoint.Host;
    }
    return tr(lang, "diag_identity_azuread_unreach") + std::string(kDash) + r.endpoint.Host;
}

std::string controllerValue(const ControllerProbeResult& r, std::string_view lang) {
    std::string text =
        r.ping.Success ? wordAndTime(r.ping, lang) : tr(lang, "diag_identity_dc_unreach");
    // The name does not depend on the ping: an unreachable controller can still be shown with its
    // name. A failed or empty look-up leaves out the dash too.
    if (r.fqdn.ok() && !r.fqdn->empty()) {
        text += std::string(kDash) + *r.fqdn;
    }
    return text;
}

}  // namespace

// The split is made before filling, so a ": " inside the value cannot move it. The caption part is
// not filled, so a placeholder must stand after the first ": ".
CaptionedLine captionedLine(std::string_view format, std::string_view value) {
    const std::size_t split = format.find(": ");
    if (split == std::string_view::npos) {
        return {"", fillFormat(format, {value})};
    }
    // For "User: %s" the split is 4: the caption takes 5 characters, "User:", and the value
    // pattern starts at 6, which drops the space.
    return {std::string(format.substr(0, split + 1)),
            fillFormat(format.substr(split + 2), {value})};
}

IdentityLines identityLines(const kv::sysinfo::IdentityInfo& identity, std::string_view lang) {
    IdentityLines lines{
        captionedLine(tr(lang, "diag_identity_user"), identity.LoggedInUser),
        captionedLine(tr(lang, "diag_identity_domain_join"),
                      kv::catalog::truthText(identity.DomainJoined)),
        captionedLine(tr(lang, "diag_identity_domain"), identity.DomainName),
        std::nullopt,
    };
    // Tested before the domain, as in directoryProbeFor, so a device joined to both gets the first
    // text of the cloud probe.
    if (identity.AzureADJoined) {
        lines.directory = captionedLine(tr(lang, "diag_identity_azuread_resolve"));
    } else if (identity.DomainJoined) {
        lines.directory = captionedLine(tr(lang, "diag_identity_dc_resolve"));
    }
    return lines;
}

DirectoryProbe directoryProbeFor(const kv::sysinfo::IdentityInfo& identity) {
    if (identity.AzureADJoined) {
        return DirectoryProbe::Cloud;
    }
    // The name is required because both controller look-ups take it as their argument.
    if (identity.DomainJoined && !identity.DomainName.empty()) {
        return DirectoryProbe::DomainController;
    }
    return DirectoryProbe::None;
}

std::string statusWord(std::chrono::milliseconds rtt, std::string_view lang) {
    // The limits belong to the slower word: 49 ms is good, 50 and 149 ms are fair, 150 ms is poor.
    if (rtt.count() < 50) {
        return tr(lang, "status_good");
    }
    return tr(lang, rtt.count() < 150 ? "status_fair" : "status_poor");
}

std::optional<DirectoryProbeResult> probeDirectory(kv::services::NetworkOperations& ops,
                                                   const kv::sysinfo::IdentityInfo& identity) {
    switch (directoryProbeFor(identity)) {
        case DirectoryProbe::Cloud: {
            // front() needs a list with at least one endpoint. The copy goes into the result,
            // where directoryLine reads the host.
            const PingTarget endpoint = kv::netdiag::AzureADEndpoints().front();
            return CloudProbeResult{endpoint, ops.PingOnce(endpoint)};
        }
        case DirectoryProbe::DomainController: {
            Result<std::string> host = ops.DomainControllerHost(identity.DomainName);
            // The ping starts as a default result and stays so when no host is found. The full
            // name is looked up whether or not the host look-up succeeded.
            ControllerProbeResult result{PingResult{},
                                         ops.DomainControllerFQDN(identity.DomainName)};
            if (host.ok() && !host->empty()) {
                result.ping = ops.PingOnce(PingTarget{"DC", *host});
            }
            return result;
        }
        case DirectoryProbe::None:
            break;
    }
    return std::nullopt;
}

CaptionedLine directoryLine(const DirectoryProbeResult& result, std::string_view lang) {
    if (const auto* cloud = std::get_if<CloudProbeResult>(&result)) {
        return captionedLine(tr(lang, "diag_identity_azuread"), cloudValue(*cloud, lang));
    }
    // The variant has two alternatives, so after the test above std::get cannot throw here unless
    // the variant is valueless.
    return captionedLine(tr(lang, "diag_identity_dc"),
                         controllerValue(std::get<ControllerProbeResult>(result), lang));
}

kv::logging::Fields identityInfoFields(const kv::sysinfo::IdentityInfo& identity) {
    return {
        {"user", identity.LoggedInUser},
        {"domain_joined", identity.DomainJoined},
        {"domain", identity.DomainName},
    };
}

}  // namespace kv::diagnostics_panel
