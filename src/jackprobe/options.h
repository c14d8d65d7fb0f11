#pragma once
// The command line of jackprobe: five options before an optional capture file name.
//
// A flag is written with one or two leading dashes. A text or duration value follows
// as the next argument or after "="; a boolean flag alone means true and takes an
// explicit value only after "=". Parsing stops at the first argument that is not an
// option ("--" ends the options and is dropped).

#include <chrono>
#include <string>
#include <vector>

#include "jackprobe/duration.h"

namespace jackprobe {

inline constexpr Duration defaultCaptureDuration = std::chrono::seconds(65);

struct Options {
    bool wait = false;
    bool keepTraces = false;
    Duration duration = defaultCaptureDuration;
    bool json = false;
    std::string out;
    std::vector<std::string> positional;  // the arguments after the options
};

enum class ParseOutcome {
    Parsed,
    Help,   // "-h" or "-help": print the summary, exit 0
    Error,  // undefined flag or malformed value: print error and summary, exit 2
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Parsed;
    Options options;
    std::string error;  // the parser's message (ParseOutcome::Error)
};

// Parses the arguments after the program name.
ParseResult parseOptions(const std::vector<std::string>& args);

// The option summary: every flag with its kind, help text and non-empty default.
std::string optionSummary();

}  // namespace jackprobe
