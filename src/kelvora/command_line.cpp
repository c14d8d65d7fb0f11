/*
 * Answers the command-line requests that need no window. The argument scan picks the version or
 * the help text and returns it without printing; main writes it out and exits before it checks for
 * a display or loads the configuration.
 */
#include "kelvora/command_line.h"

#include "common/project_version.h"
#include "config/config.h"

namespace kv::app {

std::optional<std::string> informationRequest(const std::vector<std::string_view>& args) {
    // Index 0 is the program name. Unknown arguments are skipped, so "kelvora -platform offscreen
    // --help" still gives the help.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--version") {
            return versionText();
        }
        if (args[i] == "--help" || args[i] == "-h") {
            return helpText();
        }
    }
    return std::nullopt;
}

std::string versionText() {
    return "kelvora " + std::string(kProjectVersion) + "\n";
}

// The configuration names and paths come from the config module at call time, so the help follows
// a change made there.
std::string helpText() {
    return "Usage: kelvora [--version | --help]\n"
           "\n"
           "Opens the Kelvora window: this computer's identity, its network and the support\n"
           "contacts, with the hardware and network configuration a click away.\n"
           "\n"
           "Options:\n"
           "  --version   print the version and exit\n"
           "  --help, -h  print this help and exit\n"
           "The toolkit's own options (for example -platform offscreen) are accepted too.\n"
           "\n"
           "Configuration file, the first that exists of:\n"
           "  the file named by " +
           std::string(config::kConfigPathVariable) +
           "\n"
           "  " +
           std::string(config::kDefaultConfigFile) +
           " in the working folder\n"
           "  " +
           config::systemConfigPath() +
           "\n"
           "Without one, the built-in defaults are used.\n";
}

}  // namespace kv::app
