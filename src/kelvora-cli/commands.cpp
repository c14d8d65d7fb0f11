// The command table and the dispatcher of kelvora-cli.

#include <cerrno>

#include "kelvora-cli/command.h"

#include "common/project_version.h"

namespace kv::cli {

namespace {

// Writes the usage to the given stream: out when help was asked for, err when the command line was
// wrong.
void printUsage(std::ostream& stream) {
    stream << "Usage: kelvora-cli <command> [arguments]\n\nCommands:\n";
    for (const Command& c : commands()) {
        // Pads names to a 12-character column: "report" (6) gets 6 spaces. A name of 12 or more
        // gets one space, since the unsigned subtraction would otherwise wrap to a huge count.
        stream << "  " << c.name << std::string(c.name.size() < 12 ? 12 - c.name.size() : 1, ' ')
               << c.summary << "\n";
    }
    stream << "\nRun 'kelvora-cli <command> --help' for a command's own help, "
              "'kelvora-cli --version' for the version.\n";
}

}  // namespace

const std::vector<Command>& commands() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The usage and the dispatcher both read this table, so a new entry appears in both.
    static const std::vector<Command> table = {
        {"inventory",
         "print the processor, memory, storage and adapter inventories as one JSON object",
         runInventoryCommand},
        {"report",
         "print the diagnostic report of the support e-mail (pings, DNS, identity); "
         "--json: its facts as one JSON object",
         runReportCommand},
    };
    return table;
}

// An empty result tells the command to go on; a value is the exit status it must return at once.
std::optional<int> refuseArguments(std::string_view command, const std::vector<std::string>& args,
                                   CommandContext& context, void (*printHelp)(std::ostream&)) {
    if (args.empty()) {
        return std::nullopt;
    }
    // Help counts only as the sole argument: "--help x" falls through and is reported as
    // unexpected.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(context.out);
        return kExitOk;
    }
    context.err << "kelvora-cli " << command << ": unexpected argument \"" << args[0] << "\"\n";
    printHelp(context.err);
    return kExitUsage;
}

namespace {

int dispatch(const std::vector<std::string>& args, const config::AppConfig& config,
             std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        printUsage(err);
        return kExitUsage;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(out);
        return kExitOk;
    }
    // With anything after it, --version falls through to the unknown-command error, whereas help
    // ignores further arguments.
    if (name == "--version" && args.size() == 1) {
        out << "kelvora-cli " << kProjectVersion << "\n";
        return kExitOk;
    }
    for (const Command& c : commands()) {
        if (c.name == name) {
            CommandContext context{config, out, err};
            // The command's own name is dropped: "report --json" passes just "--json".
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()), context);
        }
    }
    err << "kelvora-cli: unknown command \"" << name << "\"\n\n";
    printUsage(err);
    return kExitUsage;
}

}  // namespace

int runCli(const std::vector<std::string>& args, const config::AppConfig& config, std::ostream& out,
           std::ostream& err) {
    // Cleared so that finishOutput does not blame a failed write on an error left from earlier.
    errno = 0;
    const int status = dispatch(args, config, out, err);
    if (status != kExitOk) {
        return status;  // a failure said already, or a usage error
    }
    // Whatever ran, its output is checked once it is complete.
    CommandContext context{config, out, err};
    // Help and version texts are flushed and checked only here; JSON output has already been
    // through finishOutput once.
    return finishOutput(context);
}

}  // namespace kv::cli
