// What kelvora-cli says about a configuration file that did not load.

#include "kelvora-cli/command.h"

namespace kv::cli {

std::string configNotice(const std::vector<std::string>& args, const Status& loaded,
                         bool fileNamedOrPresent,
                         const std::vector<kv::config::ConfigProblem>& problems) {
    if (loaded.ok()) {
        std::string lines;
        for (const kv::config::ConfigProblem& problem : problems) {
            lines += "kelvora-cli: config: " + kv::config::problemText(problem) + "\n";
        }
        return lines;
    }
    // The report is the command that reads the configuration (its language); a missing
    // default file is otherwise the usual case for a console run and not worth a word.
    const bool reportRuns = !args.empty() && args.front() == "report" &&
                            (args.size() == 1 || (args.size() == 2 && args[1] == "--json"));
    if (!reportRuns && !fileNamedOrPresent) {
        return {};
    }
    return "kelvora-cli: failed to load config: " + loaded.error().text() +
           "\nkelvora-cli: using the built-in defaults\n";
}

}  // namespace kv::cli
