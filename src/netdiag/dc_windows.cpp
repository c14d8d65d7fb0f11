/*
 * Runs nltest and hands its output to the parsers of dc_rules; a failed run becomes an error that
 * carries the tool's stderr text. The full-name path reads the output directly first. Only when
 * that succeeds with an empty text does it ask DomainControllerHost, which runs nltest a second
 * time, and try to complete that answer.
 */
#include "netdiag/dc.h"
#include "netdiag/dc_rules.h"
#include "netdiag/tool_limits.h"
#include "platform/tool.h"

namespace kv::netdiag {

namespace {

// Runs `nltest /dsgetdc:<domain>` and returns its standard output.
Result<std::string> runNltest(std::string_view domain) {
    platform::ProcessOptions options;
    // Keeps stderr apart from the text to be parsed, and available for the failure message.
    options.stderrMode = platform::StderrMode::Separate;
    options.timeLimit = kNltestTimeLimit;
    platform::ToolRun run =
        platform::runTool("nltest", {"/dsgetdc:" + std::string(domain)}, options);
    if (!run.ok()) {
        return nltestFailure(*run.failure, run.output.err);
    }
    return std::move(run.output.out);
}

}  // namespace

Result<std::string> DomainControllerHost(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    Result<std::string> out = runNltest(domain);
    if (!out) {
        return out.error();
    }
    return dcHostFromNltest(*out);
}

Result<std::string> DomainControllerFQDN(std::string_view domain) {
    if (domain.empty()) {
        return emptyDomainError();
    }
    Result<std::string> out = runNltest(domain);
    if (!out) {
        return out.error();
    }
    Result<std::string> fqdn = dcFQDNFromNltest(*out, domain);
    // An error and a found name both end here; only an empty success goes on.
    if (!fqdn || !fqdn->empty()) {
        return fqdn;
    }
    Result<std::string> host = DomainControllerHost(domain);
    // Failure of this second attempt means the name cannot be told, which callers get as empty
    // text without an error.
    if (!host) {
        return std::string();
    }
    return fqdnFromHost(*host, domain);
}

}  // namespace kv::netdiag
