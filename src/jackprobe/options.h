#pragma once
// The command line of jackprobe: options before an optional capture file name.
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
    std::string interfaceName;            // "-i"
    bool raw = false;                     // "-raw": the TLVs of the two frames after the report
    bool untilFound = false;              // "-until-found"
    bool version = false;                 // "-version"
    std::vector<std::string> positional;  // the arguments after the options
};

enum class ParseOutcome {
    Parsed,
    Help,  // "-h" or "-help": print the summary on standard output, exit 0
    // An undefined flag, a malformed value, more than one capture file (or an option after
    // it), "-out" without "-j": print the error and the summary, exit 2.
    Error,
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Parsed;
    Options options;
    std::string error;  // the parser's message (ParseOutcome::Error)
};

// Parses the arguments after the program name.
ParseResult parseOptions(const std::vector<std::string>& args);

// "Usage: jackprobe [-duration duration] ... [file.pcapng | file.pcap]\n", from the option
// table.
std::string usageLine();

// The option summary: the usage line, then every flag with its kind, help text and non-empty
// default, and a last line about the capture file and the rights a live capture needs.
std::string optionSummary();

}  // namespace jackprobe
