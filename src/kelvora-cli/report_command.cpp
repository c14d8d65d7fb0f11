// kelvora-cli report: the diagnostic report of the support e-mail on standard output,
// byte for byte as the e-mail carries it (CR LF line ends), or with --json the same facts
// as one JSON object, for support desks that collect it with their own remote-management
// tools. The same probes run as for the e-mail, once each: pings, the outbound address,
// the gateway, DNS servers, the identity.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>

#include "kelvora-cli/command.h"
#include "kelvora-cli/console.h"
#include "support_card/report.h"
#include "support_card/report_json.h"

namespace kv::cli {

namespace {

constexpr std::string_view kJsonOption = "--json";

void printHelp(std::ostream& stream) {
    stream << "Usage: kelvora-cli report [--json]\n\n"
              "Prints the diagnostic report that the support e-mail carries: device, identity,\n"
              "network, ping and DNS sections, in English with CR LF line ends. It pings\n"
              "public addresses and the gateway, so it takes several seconds.\n\n"
              "  --json  print the same facts as one JSON object instead: the members\n"
              "          \"device\", \"identity\", \"domain_controller\", \"network\", \"pings\"\n"
              "          and \"dns\"; a fact the text report leaves out is left out.\n";
}

}  // namespace

int writeReport(const kv::services::SupportServices& services, CommandContext& context,
                ReportForm form) {
    const support_card::ReportFacts facts = support_card::gatherReportFacts(services);
    if (form == ReportForm::Json) {
        return writeJson(support_card::reportJson(facts), context);
    }
    const std::string report = support_card::reportText(facts);
    errno = 0;
    context.out.write(report.data(), static_cast<std::streamsize>(report.size()));
    return finishOutput(context);
}

int runReport(const std::vector<std::string>& args, CommandContext& context,
              const std::function<kv::services::SupportServices()>& services) {
    // --json once; whatever else there is goes to the usual check of arguments.
    std::vector<std::string> rest = args;
    const auto option = std::find(rest.begin(), rest.end(), kJsonOption);
    const ReportForm form = option != rest.end() ? ReportForm::Json : ReportForm::Text;
    if (option != rest.end()) {
        rest.erase(option);
    }
    if (std::optional<int> refused = refuseArguments("report", rest, context, printHelp)) {
        return *refused;
    }
    if (form == ReportForm::Text) {
        useRawStandardOutput();
    }
    return writeReport(services(), context, form);
}

int runReportCommand(const std::vector<std::string>& args, CommandContext& context) {
    return runReport(args, context, [] { return kv::services::systemSupportServices(); });
}

}  // namespace kv::cli
