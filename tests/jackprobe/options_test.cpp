/*
 * Fixes the command-line contract: which argument lists are accepted, what values they produce,
 * and the exact wording of refusals and help. The parsing tests run tables of argument lists
 * through parseOptions and compare the resulting options, or the outcome and error text. The last
 * two tests tie the usage line to the option summary and then compare the summary as a whole, so a
 * new or renamed flag has to be changed in the parser, both texts and these expectations together.
 */
#include "jackprobe/options.h"

#include <gtest/gtest.h>

namespace jackprobe {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

// The argument list holds no program name: in the tables below, a lone "cap.pcapng" becomes the
// first positional argument.
TEST(ParseOptions, DefaultsWithoutArguments) {
    const ParseResult r = parseOptions({});
    ASSERT_EQ(r.outcome, ParseOutcome::Parsed);
    EXPECT_FALSE(r.options.wait);
    EXPECT_FALSE(r.options.keepTraces);
    EXPECT_FALSE(r.options.json);
    // The literal pins the value itself and the next line ties it to the constant, so changing the
    // constant alone fails here. The summary test also expects it, printed as 1m5s.
    EXPECT_EQ(r.options.duration, 65s);
    EXPECT_EQ(r.options.duration, defaultCaptureDuration);
    // An empty name means that no output file was asked for. "-out=" gives the same value and is
    // therefore accepted without -j, unlike "-out r.json".
    EXPECT_EQ(r.options.out, "");
    EXPECT_TRUE(r.options.positional.empty());
}

// One dash and two are equivalent, and a value may follow "=" or, for flags that are not boolean,
// be the next argument. Arguments are applied from left to right, so "--j=true" followed by "-j=0"
// ends as false. In "-j -out -j" the first -j turns JSON on and the second is consumed as the file
// name.
TEST(ParseOptions, FlagForms) {
    const struct {
        Args args;
        // Rows are filled by position, so these three must stay in the order wait, keepTraces,
        // json; swapping them would still compile but would check the wrong flags.
        bool wait, keepTraces, json;
        Duration duration;
        std::string out;
        // What remains once option parsing ends. A "--" ends it and is dropped, while "-" and the
        // empty string count as ordinary arguments and are kept.
        Args positional;
    } cases[] = {
        {{"-j"}, false, false, true, 65s, "", {}},
        {{"--j"}, false, false, true, 65s, "", {}},
        {{"-j=false"}, false, false, false, 65s, "", {}},
        {{"--j=true", "-j=0"}, false, false, false, 65s, "", {}},
        {{"-wait", "--keep-traces"}, true, true, false, 65s, "", {}},
        {{"-wait=T", "-keep-traces=1"}, true, true, false, 65s, "", {}},
        {{"-duration", "3m"}, false, false, false, 3min, "", {}},
        {{"--duration", "3m"}, false, false, false, 3min, "", {}},
        {{"-duration=1m30s"}, false, false, false, 90s, "", {}},
        {{"--duration=1.5m"}, false, false, false, 90s, "", {}},
        {{"-duration", "0"}, false, false, false, 0s, "", {}},
        {{"-duration", "1s", "-duration", "2s"}, false, false, false, 2s, "", {}},  // last wins
        {{"-out", "r.json", "-j"}, false, false, true, 65s, "r.json", {}},
        {{"--out=r.json", "-j"}, false, false, true, 65s, "r.json", {}},
        {{"-out="}, false, false, false, 65s, "", {}},
        {{"-j", "-out", "-j"}, false, false, true, 65s, "-j", {}},  // a value may start with a dash
        {{"-j", "-out", "a=b"}, false, false, true, 65s, "a=b", {}},
        // A boolean takes its value only after "=": "true" here is the file name.
        {{"-j", "true"}, false, false, true, 65s, "", {"true"}},
        // Parsing stops at the first non-option.
        {{"cap.pcapng"}, false, false, false, 65s, "", {"cap.pcapng"}},
        {{"-j", "-"}, false, false, true, 65s, "", {"-"}},
        {{"-j", ""}, false, false, true, 65s, "", {""}},
        {{"-j", "--", "-wait"}, false, false, true, 65s, "", {"-wait"}},
    };
    for (const auto& c : cases) {
        const ParseResult r = parseOptions(c.args);
        // Adds the argument list to each failure message of this round, since the comparisons
        // below do not say which row they belong to.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Ends the test at a refused row and shows the parser's error, instead of reporting a
        // series of misleading option mismatches.
        ASSERT_EQ(r.outcome, ParseOutcome::Parsed) << r.error;
        EXPECT_EQ(r.options.wait, c.wait);
        EXPECT_EQ(r.options.keepTraces, c.keepTraces);
        EXPECT_EQ(r.options.json, c.json);
        EXPECT_EQ(r.options.duration, c.duration);
        EXPECT_EQ(r.options.out, c.out);
        EXPECT_EQ(r.options.positional, c.positional);
    }
}

// Covers the flags that the previous table leaves out. In "-i -raw" the second argument is
// consumed as the interface name, so raw must stay false. A name with a blank, such as "Ethernet
// 2", arrives as one argument and must be kept whole.
TEST(ParseOptions, InterfaceRawUntilFoundVersion) {
    const struct {
        Args args;
        std::string interfaceName;
        bool raw, untilFound, version;
        Args positional;
    } cases[] = {
        {{}, "", false, false, false, {}},
        {{"-i", "eth1"}, "eth1", false, false, false, {}},
        {{"--i=Ethernet 2", "cap.pcap"}, "Ethernet 2", false, false, false, {"cap.pcap"}},
        {{"-raw", "--until-found"}, "", true, true, false, {}},
        {{"-raw=false", "-until-found=true"}, "", false, true, false, {}},
        {{"-version"}, "", false, false, true, {}},
        {{"-i", "-raw"}, "-raw", false, false, false, {}},  // the value of -i
    };
    for (const auto& c : cases) {
        const ParseResult r = parseOptions(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ASSERT_EQ(r.outcome, ParseOutcome::Parsed) << r.error;
        EXPECT_EQ(r.options.interfaceName, c.interfaceName);
        EXPECT_EQ(r.options.raw, c.raw);
        EXPECT_EQ(r.options.untilFound, c.untilFound);
        EXPECT_EQ(r.options.version, c.version);
        EXPECT_EQ(r.options.positional, c.positional);
    }
}

// Help is an outcome of its own with an empty error, and it is recognized after other flags too.
// Messages about a known or undefined flag name it with one dash even if two were typed
// ("--verbose=1" reports -verbose), whereas a syntax error quotes the argument as it was given.
TEST(ParseOptions, HelpAndErrors) {
    const struct {
        // The rule that -out needs -j is judged on the final values, not while reading: "-out
        // r.json -j" passes in the table above, but "-out=r.json -j=false" fails here. With
        // several arguments left over, one that looks like an option gets the message about order;
        // otherwise their number is reported, as in "a b" giving 2.
        Args args;
        ParseOutcome outcome;
        // For a bad duration this is the parser's own message behind a prefix naming the value and
        // the flag, so rewording the errors of parseDuration breaks these rows as well.
        std::string error;
    } cases[] = {
        {{"-h"}, ParseOutcome::Help, ""},
        {{"--help"}, ParseOutcome::Help, ""},
        {{"-j", "-help"}, ParseOutcome::Help, ""},
        {{"-x"}, ParseOutcome::Error, "flag provided but not defined: -x"},
        {{"--verbose=1"}, ParseOutcome::Error, "flag provided but not defined: -verbose"},
        {{"-J"}, ParseOutcome::Error, "flag provided but not defined: -J"},
        {{"---j"}, ParseOutcome::Error, "bad flag syntax: ---j"},
        {{"-=j"}, ParseOutcome::Error, "bad flag syntax: -=j"},
        {{"-j=yes"}, ParseOutcome::Error, "invalid boolean value \"yes\" for -j: parse error"},
        {{"-wait="}, ParseOutcome::Error, "invalid boolean value \"\" for -wait: parse error"},
        {{"-duration"}, ParseOutcome::Error, "flag needs an argument: -duration"},
        {{"-out"}, ParseOutcome::Error, "flag needs an argument: -out"},
        {{"-i"}, ParseOutcome::Error, "flag needs an argument: -i"},
        {{"-raw=2"}, ParseOutcome::Error, "invalid boolean value \"2\" for -raw: parse error"},
        // What follows the first non-option is not read as options: one capture file at
        // most, and no option after it.
        {{"cap.pcapng", "-j"},
         ParseOutcome::Error,
         "options come before the capture file: \"-j\" follows \"cap.pcapng\""},
        {{"-j", "-", "-wait"},
         ParseOutcome::Error,
         "options come before the capture file: \"-wait\" follows \"-\""},
        {{"-j", "", "-wait"},
         ParseOutcome::Error,
         "options come before the capture file: \"-wait\" follows \"\""},
        {{"-j", "a", "b"}, ParseOutcome::Error, "one capture file at most, 2 were given"},
        {{"--", "a", "b", "c"}, ParseOutcome::Error, "one capture file at most, 3 were given"},
        // A JSON file needs JSON.
        {{"-out", "r.json"}, ParseOutcome::Error, "-out requires -j"},
        {{"-out=r.json", "-j=false", "cap.pcapng"}, ParseOutcome::Error, "-out requires -j"},
        {{"-duration", "65"},
         ParseOutcome::Error,
         "invalid value \"65\" for flag -duration: missing unit in duration \"65\""},
        {{"--duration=abc"},
         ParseOutcome::Error,
         "invalid value \"abc\" for flag -duration: invalid duration \"abc\""},
        {{"-duration", "5x"},
         ParseOutcome::Error,
         "invalid value \"5x\" for flag -duration: unknown unit \"x\" in duration \"5x\""},
    };
    for (const auto& c : cases) {
        const ParseResult r = parseOptions(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Both fields can be compared whatever the outcome, so a failing row does not keep the
        // later ones from running.
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.error, c.error);
    }
}

// Takes the flag names from the summary itself, so a flag added there but forgotten in the usage
// line fails without any change to this test.
TEST(OptionSummary, UsageLineNamesEveryFlagOfTheSummary) {
    const std::string usage = usageLine();
    const std::string summary = optionSummary();
    EXPECT_TRUE(summary.starts_with(usage));
    // Every flag line of the summary ("  -name ...") is in the usage line as "[-name".
    for (std::size_t pos = summary.find("\n  -"); pos != std::string::npos;
         pos = summary.find("\n  -", pos + 1)) {
        // The match is a newline, two blanks and a dash, so adding 3 lands on the dash and keeps
        // it in the name. Help lines are indented with four blanks and a tab and never match.
        const std::size_t begin = pos + 3;
        // A tab ends "-j", a blank ends "-duration" and a newline ends "-raw", so all three are
        // needed to cut the bare name.
        const std::size_t end = summary.find_first_of(" \t\n", begin);
        const std::string flag = summary.substr(begin, end - begin);
        EXPECT_NE(usage.find("[" + flag), std::string::npos) << flag;
    }
}

// Compares the whole text, including order and white space. Flags are sorted by name; a value's
// kind follows the flag name. Help starts on an indented line of its own, except for -j, a single
// letter without a value, where it follows a tab on the same line.
TEST(OptionSummary, ListsEveryFlagWithKindHelpAndDefault) {
    const std::string s = optionSummary();
    EXPECT_EQ(s,
              "Usage: jackprobe [-duration duration] [-i string] [-j] [-keep-traces] [-out "
              "string] [-raw] [-until-found] [-version] [-wait] [file.pcapng | file.pcap]\n"
              "Options:\n"
              "  -duration duration\n"
              "    \tMinimum capture duration (e.g. 65s, 3m); a few extra seconds are added "
              "automatically to handle timing alignment (default 1m5s)\n"
              "  -i string\n"
              "    \tInterface to capture on: its name on Linux (e.g. eth0), the adapter's "
              "connection name on Windows (e.g. Ethernet); default: the outbound interface\n"
              "  -j\tOutput as JSON\n"
              "  -keep-traces\n"
              "    \tKeep capture artifacts (ETL and PCAPNG files) after completion\n"
              "  -out string\n"
              "    \tWrite JSON output to file (requires -j)\n"
              "  -raw\n"
              "    \tAfter the report, list every TLV of the first LLDP and CDP frame (type, "
              "name, length, value in hex)\n"
              "  -until-found\n"
              "    \tEnd the capture as soon as one LLDP and one CDP announcement have been "
              "seen (Linux; on Windows the capture runs its full duration)\n"
              "  -version\n"
              "    \tPrint the version and exit\n"
              "  -wait\n"
              "    \tWait for a keypress before exiting\n"
              "Optional argument: a capture file (pcapng or pcap) to read instead of "
              "capturing; a live capture needs administrator (Windows) or root / CAP_NET_RAW "
              "(Linux) rights.\n");
}

}  // namespace
}  // namespace jackprobe
