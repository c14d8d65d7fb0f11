// kelvora-cli report: the diagnostic report of the support e-mail on standard output,
// byte for byte as the e-mail carries it (CR LF line ends), for support desks that
// collect it with their own remote-management tools. The same probes run as for the
// e-mail: pings, the outbound address, the gateway, DNS servers, the identity.

#include <cerrno>

#include "kelvora-cli/command.h"
#include "kelvora-cli/console.h"
#include "support_card/report.h"

namespace kv::cli {

namespace {

void printHelp(std::ostream& stream) {
    stream << "Usage: kelvora-cli report\n\n"
              "Prints the diagnostic report that the support e-mail carries: device, identity,\n"
              "network, ping and DNS sections, in English with CR LF line ends. It pings\n"
              "public addresses and the gateway, so it takes several seconds.\n";
}

}  // namespace

int writeReport(const kv::services::SupportServices& services, CommandContext& context) {
    const std::string report =
        support_card::generateSupportEmailBody(context.config.Language, services);
    errno = 0;
    context.out.write(report.data(), static_cast<std::streamsize>(report.size()));
    return finishOutput(context);
}

int runReportCommand(const std::vector<std::string>& args, CommandContext& context) {
    if (std::optional<int> refused = refuseArguments("report", args, context, printHelp)) {
        return *refused;
    }
    useRawStandardOutput();
    return writeReport(kv::services::systemSupportServices(), context);
}

}  // namespace kv::cli
