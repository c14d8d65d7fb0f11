/*
 * Turns the command-line arguments into Options and writes the usage texts, both from the one
 * table kFlags. parseOptions takes the leading options in turn: findFlag gives the table row, the
 * row's kind decides how a value is read, and its member pointer names the field to set. The
 * remaining arguments become the positional ones, and only then are the rules that span several
 * arguments checked. The first error ends the parsing.
 */
#include "jackprobe/options.h"

#include <array>
#include <string_view>

#include "common/text.h"

namespace jackprobe {
namespace {

enum class Kind { Boolean, Duration, Text };

// One row of the option table. The member pointer that belongs to the kind must be set, because
// parseOptions uses it without a test. A Duration row has none: its value goes straight to
// Options::duration, so a second row of that kind would write the same field.
struct Flag {
    std::string_view name;
    Kind kind;
    std::string_view help;
    bool Options::*boolean = nullptr;      // Kind::Boolean
    std::string Options::*text = nullptr;  // Kind::Text
};

// In the order of the summary (alphabetical).
constexpr std::array<Flag, 9> kFlags = {{
    {"duration", Kind::Duration,
     "Minimum capture duration (e.g. 65s, 3m); a few extra seconds are added automatically "
     "to handle timing alignment"},
    {"i", Kind::Text,
     "Interface to capture on: its name on Linux (e.g. eth0), the adapter's connection name "
     "on Windows (e.g. Ethernet); default: the outbound interface",
     nullptr, &Options::interfaceName},
    {"j", Kind::Boolean, "Output as JSON", &Options::json},
    {"keep-traces", Kind::Boolean, "Keep capture artifacts (ETL and PCAPNG files) after completion",
     &Options::keepTraces},
    {"out", Kind::Text, "Write JSON output to file (requires -j)", nullptr, &Options::out},
    {"raw", Kind::Boolean,
     "After the report, list every TLV of the first LLDP and CDP frame (type, name, length, "
     "value in hex)",
     &Options::raw},
    {"until-found", Kind::Boolean,
     "End the capture as soon as one LLDP and one CDP announcement have been seen (Linux; on "
     "Windows the capture runs its full duration)",
     &Options::untilFound},
    {"version", Kind::Boolean, "Print the version and exit", &Options::version},
    {"wait", Kind::Boolean, "Wait for a keypress before exiting", &Options::wait},
}};

// Names match exactly, including case, and abbreviations are not accepted. The pointer leads into
// the static table and stays valid.
const Flag* findFlag(std::string_view name) {
    for (const Flag& f : kFlags) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// The spellings of true and false accepted after "=".
bool parseBool(std::string_view s, bool& value) {
    // Only these spellings count: "yes" or "tRUE" matches neither list, and `value` then stays as
    // it was.
    for (std::string_view t : {"1", "t", "T", "true", "TRUE", "True"}) {
        if (s == t) {
            value = true;
            return true;
        }
    }
    for (std::string_view f : {"0", "f", "F", "false", "FALSE", "False"}) {
        if (s == f) {
            value = false;
            return true;
        }
    }
    return false;
}

// Starts from a fresh result, so options read before the error do not reach the caller.
ParseResult failure(std::string message) {
    ParseResult r;
    r.outcome = ParseOutcome::Error;
    r.error = std::move(message);
    return r;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Index of the next unread argument; after the loop it marks the first positional one.
    std::size_t i = 0;
    while (i < args.size()) {
        const std::string_view arg = args[i];
        // The length test comes first and also makes the access to arg[1] below valid.
        if (arg.size() < 2 || arg[0] != '-') {
            break;  // the first non-option (also "" and "-")
        }
        std::size_t dashes = 1;
        if (arg[1] == '-') {
            dashes = 2;
            if (arg.size() == 2) {
                ++i;  // "--" ends the options
                break;
            }
        }
        // From here on `i` is past the option itself, at what may be its value.
        ++i;
        std::string_view name = arg.substr(dashes);
        // Refuses forms such as "---raw" and "-=x", where no name follows the dashes.
        if (name.empty() || name[0] == '-' || name[0] == '=') {
            return failure("bad flag syntax: " + std::string(arg));
        }
        bool hasValue = false;
        std::string_view value;
        // The first "=" splits, so "-out=a=b.json" gives the value "a=b.json". "-out=" gives an
        // empty value that still counts as given, and the next argument is left alone.
        if (const auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        const Flag* flag = findFlag(name);
        if (flag == nullptr) {
            // Help is no table row, so it is absent from the summary. It ends the parsing at once:
            // later arguments are not checked, and "-h=1" asks for help too.
            if (name == "h" || name == "help") {
                result.outcome = ParseOutcome::Help;
                return result;
            }
            return failure("flag provided but not defined: -" + std::string(name));
        }
        if (flag->kind == Kind::Boolean) {
            // The next argument is never taken as the value: "-j false" turns JSON on and leaves
            // "false" as a positional argument, while "-j=false" turns it off. "-j=" is an error,
            // since an empty value is no accepted spelling.
            bool b = true;
            if (hasValue && !parseBool(value, b)) {
                return failure("invalid boolean value " + kv::quote(value) + " for -" +
                               std::string(name) + ": parse error");
            }
            o.*(flag->boolean) = b;
            continue;
        }
        if (!hasValue) {
            // The next argument is taken whatever it looks like: "-i -raw" sets the interface name
            // to "-raw" and does not switch on the raw list.
            if (i >= args.size()) {
                return failure("flag needs an argument: -" + std::string(name));
            }
            value = args[i];
            ++i;
        }
        if (flag->kind == Kind::Duration) {
            auto d = parseDuration(value);
            if (!d) {
                return failure("invalid value " + kv::quote(value) + " for flag -" +
                               std::string(name) + ": " + d.error().text());
            }
            o.duration = *d;
        } else {
            // A repeated option overwrites the earlier value, so the last one wins; this holds for
            // all three kinds.
            o.*(flag->text) = std::string(value);
        }
    }
    o.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    // Combinations that no run can carry out are command-line errors as well.
    if (o.positional.size() > 1) {
        // Starts at the second argument, as the first is the capture file, which may itself begin
        // with a dash after "--". For "a.pcap -j" the user thus reads about the order of the
        // arguments and not about a second capture file.
        for (std::size_t k = 1; k < o.positional.size(); ++k) {
            if (o.positional[k].starts_with('-')) {
                // Quoted as typed: a Windows path keeps its single backslashes.
                return failure("options come before the capture file: \"" + o.positional[k] +
                               "\" follows \"" + o.positional.front() + "\"");
            }
        }
        return failure("one capture file at most, " + std::to_string(o.positional.size()) +
                       " were given");
    }
    // Tested after the loop, so "-out" and "-j" may come in either order. An explicit "-out="
    // leaves the name empty and passes like no "-out" at all.
    if (!o.out.empty() && !o.json) {
        return failure("-out requires -j");
    }
    return result;
}

// Follows the table's order, so the line begins "Usage: jackprobe [-duration duration] [-i string]
// [-j]"; a new row appears here without further change.
std::string usageLine() {
    std::string line = "Usage: jackprobe";
    for (const Flag& f : kFlags) {
        line += " [-" + std::string(f.name);
        if (f.kind == Kind::Duration) {
            line += " duration";
        } else if (f.kind == Kind::Text) {
            line += " string";
        }
        line += "]";
    }
    return line + " [file.pcapng | file.pcap]\n";
}

std::string optionSummary() {
    std::string text = usageLine() + "Options:\n";
    for (const Flag& f : kFlags) {
        text += "  -" + std::string(f.name);
        if (f.kind == Kind::Duration) {
            text += " duration";
        } else if (f.kind == Kind::Text) {
            text += " string";
        }
        // A one-letter boolean keeps its help on the same line.
        text += (f.name.size() == 1 && f.kind == Kind::Boolean) ? "\t" : "\n    \t";
        text += f.help;
        // Shows the constant that Options also starts from, so text and behaviour stay together:
        // 65 seconds print as "1m5s".
        if (f.kind == Kind::Duration) {
            text += " (default " + formatDuration(defaultCaptureDuration) + ")";
        }
        text += "\n";
    }
    text +=
        "Optional argument: a capture file (pcapng or pcap) to read instead of capturing; a live "
        "capture needs administrator (Windows) or root / CAP_NET_RAW (Linux) rights.\n";
    return text;
}

}  // namespace jackprobe
