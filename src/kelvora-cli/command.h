#pragma once
// The commands of kelvora-cli: each has a name, a one-line summary for the help text
// and a function that runs it. A command lives in a file of its own and is listed once
// in commands.cpp.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/config_check.h"
#include "support_card/report.h"

namespace kv::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// The reader of standard output went away (a closed pipe): the command ends quietly with
// the status a shell gives a program that the closed pipe's signal ends.
inline constexpr int kExitClosedOutput = 141;

struct CommandContext {
    config::AppConfig config;
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(const std::vector<std::string>& args, CommandContext& context);
};

// Every command, in the order the help lists them.
const std::vector<Command>& commands();

// For a command that takes no arguments: nothing when `args` is empty, so the command
// runs; otherwise its help on standard output for a lone --help or -h (status 0), or
// a usage error naming the first argument, with the help, on standard error (status 2).
std::optional<int> refuseArguments(std::string_view command, const std::vector<std::string>& args,
                                   CommandContext& context, void (*printHelp)(std::ostream&));

// The commands, one per file.
int runInventoryCommand(const std::vector<std::string>& args, CommandContext& context);
int runReportCommand(const std::vector<std::string>& args, CommandContext& context);

// The two forms of the report: the text of the support e-mail, or its facts as one JSON
// object.
enum class ReportForm { Text, Json };

// The report of `services` written to context.out; 1 with a message on context.err when
// it cannot be written.
int writeReport(const kv::services::SupportServices& services, CommandContext& context,
                ReportForm form = ReportForm::Text);

// The report command with `args` (--json, --help): the arguments are checked first, and
// only a report that runs asks `services` for the services its probes go through.
int runReport(const std::vector<std::string>& args, CommandContext& context,
              const std::function<kv::services::SupportServices()>& services);

// `value` on context.out as indented JSON (two blanks a level, UTF-8 kept, bytes that
// are not UTF-8 as U+FFFD) with a line feed after it; then as finishOutput.
int writeJson(const nlohmann::json& value, CommandContext& context);

// Flushes context.out: kExitOk when everything written reached it; kExitClosedOutput,
// without a word, when its reader went away (EPIPE); otherwise kExitFailure after
// "kelvora-cli: cannot write the output: <cause>" on context.err. Callers set errno to 0
// before their writes, so that the cause is the writes' own.
int finishOutput(CommandContext& context);

// The lines for standard error about a configuration file that did not load (`loaded`),
// for the command line `args`: for the report (text or --json), or when a file was named
// or is there, the failure and "kelvora-cli: using the built-in defaults"; otherwise
// nothing. A file that loaded with values that are not allowed (`problems`) gets one line
// for each, naming the key, the value and what is used instead.
std::string configNotice(const std::vector<std::string>& args, const Status& loaded,
                         bool fileNamedOrPresent,
                         const std::vector<kv::config::ConfigProblem>& problems = {});

// Runs kelvora-cli with `args` (the program name left out): --help lists the commands,
// --version prints the version, a command name runs that command, anything else is a usage
// error (status 2). Output that cannot be written fails a run that went well otherwise (see
// finishOutput). `config` is the configuration file's record, read once by the entry.
int runCli(const std::vector<std::string>& args, const config::AppConfig& config, std::ostream& out,
           std::ostream& err);

}  // namespace kv::cli
