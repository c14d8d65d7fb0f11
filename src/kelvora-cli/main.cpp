// Entry of kelvora-cli, the console companion of the desktop program: reads the same
// configuration file and runs one command.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "config/config.h"
#include "kelvora-cli/command.h"
#include "kelvora-cli/console.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto [config, loaded] = kv::config::Load();
    if (!loaded) {
        std::error_code ec;
        const char* named = std::getenv(std::string(kv::config::kConfigPathVariable).c_str());
        std::cerr << kv::cli::configNotice(
            args, loaded,
            (named != nullptr && *named != '\0') ||
                std::filesystem::exists(kv::config::configPath(), ec));
    } else {
        std::cerr << kv::cli::configNotice(args, loaded, true, kv::config::checkValues(config));
    }
    kv::cli::Utf8Console console;
    return kv::cli::runCli(args, config, std::cout, std::cerr);
}
