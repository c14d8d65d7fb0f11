// The processor rules: core classes, the topology walk over byte buffers, the clock
// rule, the WMI inventory over hand-made rows, the counter steps and the Linux facts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/cpu.h"
#include "sysinfo/fake_wmi.h"
#include "sysinfo/processor_counter.h"

namespace kv::sysinfo {
namespace {

using testing::FakeWmi;
using testing::num;
using testing::WmiObject;
using testing::WmiValue;

// Exercises the processor rules on hand-made input, so the results do not depend on the machine
// that runs them. Topology bytes become core counts per class, and splitCoreClasses turns those
// into a performance and efficiency pair. cpuInfoFromWmi joins scripted rows with two callbacks,
// one for the counter percentage and one for the core split. A scripted counter drives
// processorPerformancePercent, and the Linux tests fill the facts directly. The fakes also log
// their calls, because the order and number of calls are part of the rules being checked.
TEST(SplitCoreClasses, Table) {
    // counts maps a class number to the number of cores in it; the two integers are the expected
    // pair, performance first.
    struct Case {
        CoreClassCounts counts;
        std::uint32_t performance, efficiency;
    };
    // The highest class present counts as performance and the lower ones are added together: with
    // {2: 2, 1: 4, 0: 4} the result is 2 and 4 + 4 = 8. With fewer than two classes there is
    // nothing to compare, so both numbers are 0.
    const Case cases[] = {
        {{}, 0, 0},
        {{{0, 8}}, 0, 0},          // one class: not hybrid
        {{{1, 6}, {0, 8}}, 6, 8},  // six performance, eight efficiency cores
        {{{2, 2}, {1, 4}, {0, 4}}, 2, 8},
        {{{7, 1}, {3, 3}}, 1, 3},  // classes need not start at 0
    };
    // The loop variable has to stay a reference: the case number in the failure message is its
    // address minus the start of the array.
    for (const Case& c : cases) {
        EXPECT_EQ(splitCoreClasses(c.counts), std::make_pair(c.performance, c.efficiency))
            << "case " << (&c - cases);
    }
}

// A buffer of topology records as GetLogicalProcessorInformationEx fills it.
class TopologyBuilder {
  public:
    // Appends one record and returns the builder for chaining. The size argument is what the
    // record claims in its header, which may differ from the bytes it really occupies.
    TopologyBuilder& record(std::uint32_t relationship, std::uint8_t efficiencyClass,
                            std::uint32_t size = 48) {
        std::size_t at = bytes.size();
        // At least 10 bytes are added so that the write to offset 9 below stays inside the vector.
        // A record claiming 8 bytes therefore still takes up 10.
        bytes.resize(at + std::max<std::uint32_t>(size, 10), 0);
        // Both header fields are written with the low byte first, relationship at offset 0 and
        // size at offset 4. A size of 4096 becomes 00 10 00 00.
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(relationship >> (8 * i));
            bytes[at + 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        }
        // The efficiency class follows the 8 header bytes and one flags byte, which stays 0.
        bytes[at + 9] = efficiencyClass;
        return *this;
    }
    // Relationship 0 marks a processor core. With the default size each core takes 48 bytes, which
    // the cut test relies on.
    TopologyBuilder& cores(int count, std::uint8_t efficiencyClass) {
        for (int i = 0; i < count; ++i) {
            record(0, efficiencyClass);
        }
        return *this;
    }
    // Public so that a test can shorten the buffer after building it, which leaves headers that no
    // longer match the bytes present.
    std::vector<std::uint8_t> bytes;
};

TEST(TopologyWalk, CountsTheClassesOfProcessorCoreRecords) {
    EXPECT_EQ(splitCoreClasses(countTopologyCoreClasses(TopologyBuilder().cores(8, 0).bytes)),
              std::make_pair(0u, 0u));
    // The records arrive with the higher class first; the pair depends on the class numbers and
    // gives 6 performance and 8 efficiency cores.
    EXPECT_EQ(
        splitCoreClasses(countTopologyCoreClasses(TopologyBuilder().cores(6, 1).cores(8, 0).bytes)),
        std::make_pair(6u, 8u));
    EXPECT_EQ(splitCoreClasses(countTopologyCoreClasses(
                  TopologyBuilder().cores(2, 2).cores(4, 1).cores(4, 0).bytes)),
              std::make_pair(2u, 8u));
    // Records of other relationships (caches, packages) are stepped over.
    TopologyBuilder mixed;
    // The foreign records carry 9 in the class byte, so counting one by mistake would add a class
    // 9 to the result. Their sizes of 56 and 72 also force the walk to advance by the size of the
    // record at hand, not by a fixed 48.
    mixed.record(2, 9, 56).cores(2, 1).record(3, 9, 72).cores(3, 0);
    EXPECT_EQ(countTopologyCoreClasses(mixed.bytes), (CoreClassCounts{{0, 3}, {1, 2}}));
}

TEST(TopologyWalk, StopsAtARecordThatIsTooShortOrRunsPastTheEnd) {
    // Size below 9: the walk ends, cores counted before stay counted.
    TopologyBuilder shortRecord;
    // The four class 0 cores behind the short record must stay uncounted, so the expected map has
    // no entry for class 0 at all.
    shortRecord.cores(2, 1).record(0, 0, 8).cores(4, 0);
    EXPECT_EQ(countTopologyCoreClasses(shortRecord.bytes), (CoreClassCounts{{1, 2}}));

    // A size of exactly 9 is a record; its class byte is the next one, read only when
    // it lies inside the buffer.
    TopologyBuilder nine;
    nine.record(0, 0, 9);
    // The builder wrote 10 bytes for this record; cutting to 9 removes the class byte while the
    // claimed size still fits the buffer exactly. With no class to read, the core is not counted.
    nine.bytes.resize(9);
    EXPECT_TRUE(countTopologyCoreClasses(nine.bytes).empty());
    TopologyBuilder ten;
    // Ten bytes is the smallest record that contains its class byte. The next record starts at
    // offset 10, so finding both classes also proves the step length.
    ten.record(0, 1, 10).cores(1, 0);
    EXPECT_EQ(countTopologyCoreClasses(ten.bytes), (CoreClassCounts{{0, 1}, {1, 1}}));

    // A record that claims more bytes than the buffer holds.
    TopologyBuilder pastEnd;
    pastEnd.cores(1, 1).record(0, 0, 4096);
    // The buffer shrinks from 48 + 4096 to 96 bytes. The second record keeps its header and class
    // byte, yet it is not counted because its claimed end lies outside the buffer.
    pastEnd.bytes.resize(48 + 48);
    EXPECT_EQ(countTopologyCoreClasses(pastEnd.bytes), (CoreClassCounts{{1, 1}}));

    // Fewer than 8 bytes left after the last record, and buffers cut anywhere.
    TopologyBuilder full;
    full.cores(3, 1).cores(2, 0);
    // Five records of 48 bytes make 240, and the inclusive bound tests the empty buffer, the
    // complete one and each length between.
    for (std::size_t cut = 0; cut <= full.bytes.size(); ++cut) {
        std::vector<std::uint8_t> part(full.bytes.begin(), full.bytes.begin() + cut);
        CoreClassCounts counts = countTopologyCoreClasses(part);
        // The sum runs over the classes because the buffer changes from class 1 to class 0 after
        // the third record.
        std::uint32_t counted = 0;
        for (const auto& [cls, n] : counts) {
            counted += n;
        }
        // Integer division gives the number of complete records: a cut at 100 leaves two whole
        // cores and 4 stray bytes, so 2 are counted.
        EXPECT_EQ(counted, cut / 48) << "cut at " << cut;
    }
}

TEST(CurrentClock, Table) {
    struct Case {
        std::uint32_t wmiCurrent, max;
        double percent;
        std::uint32_t expected;
    };
    // With a positive percentage and a base clock, the result is base times percentage, raised to
    // the base if lower: 2400 * 1.155 = 2772, while 3000 * 0.45 = 1350 becomes 3000. Otherwise the
    // WMI clock is returned unchanged. A WMI clock of 0 does no harm when the other two values are
    // usable.
    const Case cases[] = {
        {1800, 3000, 45, 3000},     // never below the base clock
        {2400, 2400, 115.5, 2772},  // above the base
        {1700, 3000, 0, 1700},      // counter unavailable
        {1700, 0, 120, 1700},       // no base clock
        {1700, 3000, -5, 1700},    {0, 2000, 100, 2000},
        {900, 1000, 100.09, 1000},  // 1000.9 truncates to 1000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentClockMHz(c.wmiCurrent, c.max, c.percent), c.expected)
            << "case " << (&c - cases);
    }
}

// Builds one Win32_Processor row. The padded manufacturer makes missing trimming visible, and the
// fixed current clock of 1200 shows in a result when the WMI value was used instead of the
// counter. The cores argument fills both the total and the enabled count.
WmiObject processorRow(std::string name, std::uint64_t cores, std::uint64_t logical,
                       std::uint64_t maxClock, bool firmwareVirtualization) {
    return {{"Name", WmiValue(std::move(name))},
            {"Manufacturer", WmiValue(std::string("  GenuineIntel "))},
            {"NumberOfCores", num(cores)},
            {"NumberOfLogicalProcessors", num(logical)},
            {"NumberOfEnabledCore", num(cores)},
            {"MaxClockSpeed", num(maxClock)},
            {"CurrentClockSpeed", num(1200)},
            {"VirtualizationFirmwareEnabled", WmiValue(firmwareVirtualization)}};
}

// The core split passed to cpuInfoFromWmi. Its 6 + 8 = 14 cores differ from the core counts in the
// rows, so a result of 6 and 8 must come from this callback.
std::pair<std::uint32_t, std::uint32_t> hybridCores() {
    return {6, 8};
}

TEST(CpuInfoFromWmi, BuildsTheRecordFromTheFirstProcessor) {
    FakeWmi wmi;
    // The second row differs in each argument, so a value taken from it would fail a check below.
    // Its firmware flag is set, too, and reading it would make the second query needless.
    wmi.answer("FROM Win32_Processor",
               {processorRow("  Intel(R) Core(TM) i7-1365U  ", 10, 12, 1800, false),
                processorRow("second package", 64, 128, 9999, true)});
    wmi.answer("FROM Win32_ComputerSystem", {{{"HypervisorPresent", WmiValue(true)}}});
    // The counter reports 150 percent of the 1800 MHz base, hence the expected 2700 rather than
    // the row's 1200.
    Result<CPUInfo> info = cpuInfoFromWmi(
        wmi.source(), [] { return 150.0; }, hybridCores);
    // An assertion rather than an expectation, because the lines below dereference the result.
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->Name, "Intel(R) Core(TM) i7-1365U");
    EXPECT_EQ(info->Manufacturer, "GenuineIntel");
    EXPECT_EQ(info->NumberOfCores, 10u);
    EXPECT_EQ(info->NumberOfLogicalProcessors, 12u);
    EXPECT_EQ(info->NumberOfEnabledCores, 10u);
    EXPECT_EQ(info->MaxClockSpeedMHz, 1800u);
    EXPECT_EQ(info->CurrentClockSpeedMHz, 2700u);
    // 12 logical processors on 10 cores: more threads than cores means multithreading.
    EXPECT_TRUE(info->Multithreading);
    EXPECT_TRUE(info->VirtualizationEnabled);  // through HypervisorPresent
    EXPECT_EQ(info->PerformanceCores, 6u);
    EXPECT_EQ(info->EfficiencyCores, 8u);
    // The size must be confirmed before the two entries are indexed.
    ASSERT_EQ(wmi.asked.size(), 2u);
    // The query text is compared in full, so adding, dropping or reordering a property requires
    // changing this string as well. The processor query has to come first, since its firmware flag
    // decides whether the second is needed.
    EXPECT_EQ(wmi.asked[0].first,
              "SELECT Name, Manufacturer, NumberOfCores, NumberOfLogicalProcessors, "
              "NumberOfEnabledCore, MaxClockSpeed, CurrentClockSpeed, "
              "VirtualizationFirmwareEnabled FROM Win32_Processor");
    EXPECT_EQ(wmi.asked[1].first, "SELECT HypervisorPresent FROM Win32_ComputerSystem");
    EXPECT_EQ(wmi.asked[0].second, "");
}

TEST(CpuInfoFromWmi, VirtualizationAndMultithreadingRules) {
    struct Case {
        bool firmware;
        int systemAnswer;  // 0: no row, 1: false, 2: true, 3: query fails
        std::uint64_t cores, logical;
        bool virtualization, multithreading;
        std::size_t queries;
    };
    // Virtualization is the firmware flag or, failing that, HypervisorPresent. A missing row or a
    // failed second query counts as false and does not fail the inventory. Multithreading needs
    // strictly more logical processors than cores, so 4 on 4 and 4 on 8 both give false.
    const Case cases[] = {
        {true, 3, 4, 8, true, true, 1},  // the firmware flag alone; no second query
        {false, 2, 4, 4, true, false, 2},  {false, 1, 4, 4, false, false, 2},
        {false, 0, 8, 4, false, false, 2}, {false, 3, 4, 8, false, true, 2},
    };
    for (const Case& c : cases) {
        FakeWmi wmi;
        wmi.answer("FROM Win32_Processor",
                   {processorRow("cpu", c.cores, c.logical, 0, c.firmware)});
        // Answer 0 scripts nothing for the computer system, which stands for a query without rows.
        if (c.systemAnswer == 3) {
            wmi.fail("FROM Win32_ComputerSystem", "access denied");
        } else if (c.systemAnswer > 0) {
            wmi.answer("FROM Win32_ComputerSystem",
                       {{{"HypervisorPresent", WmiValue(c.systemAnswer == 2)}}});
        }
        // A base clock of 0 and a counter value of 0 both rule out scaling, so the clock stays at
        // the row's 1200 in each case.
        Result<CPUInfo> info = cpuInfoFromWmi(
            wmi.source(), [] { return 0.0; }, hybridCores);
        ASSERT_TRUE(info.ok()) << "case " << (&c - cases);
        EXPECT_EQ(info->VirtualizationEnabled, c.virtualization) << "case " << (&c - cases);
        EXPECT_EQ(info->Multithreading, c.multithreading) << "case " << (&c - cases);
        EXPECT_EQ(info->CurrentClockSpeedMHz, 1200u) << "case " << (&c - cases);
        // A query that fails is still recorded, which is why the last case expects 2.
        EXPECT_EQ(wmi.asked.size(), c.queries) << "case " << (&c - cases);
    }
}

TEST(CpuInfoFromWmi, FailuresGiveAZeroRecordAndTheError) {
    int calls = 0;
    // Captures the count by reference, so copies made of the callback would still add to the same
    // variable.
    auto percent = [&] {
        ++calls;
        return 100.0;
    };
    FakeWmi failing;
    failing.fail("FROM Win32_Processor", "WMI service unreachable");
    Result<CPUInfo> info = cpuInfoFromWmi(failing.source(), percent, hybridCores);
    ASSERT_FALSE(info.ok());
    // The message puts the name of the query in front of the original text, and the original error
    // stays reachable as the cause.
    EXPECT_EQ(info.error().text(), "WMI Win32_Processor query failed: WMI service unreachable");
    // Checked with an assertion because the next line dereferences the pointer.
    ASSERT_NE(info.error().cause(), nullptr);
    EXPECT_EQ(info.error().cause()->text(), "WMI service unreachable");

    // Nothing is scripted here: the query itself succeeds without rows, and that is reported with
    // its own message.
    FakeWmi empty;
    info = cpuInfoFromWmi(empty.source(), percent, hybridCores);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().text(), "no processor found via WMI");

    // This check has to stay ahead of the successful inventories below, which receive the same
    // callback.
    EXPECT_EQ(calls, 0);  // no counter sampling for a failed inventory

    // A property the class lacks (Windows before 10, Wine: NumberOfEnabledCore) is
    // absent, not a failed query: its field keeps the placeholder, the rest is read.
    FakeWmi missing;
    WmiObject row = processorRow("cpu", 2, 4, 2000, false);
    row.erase("NumberOfEnabledCore");
    missing.answer("FROM Win32_Processor", {row});
    info = cpuInfoFromWmi(missing.source(), percent, hybridCores);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->NumberOfEnabledCores, 0u);
    EXPECT_EQ(info->NumberOfCores, 2u);
    EXPECT_EQ(info->NumberOfLogicalProcessors, 4u);
    EXPECT_EQ(info->MaxClockSpeedMHz, 2000u);

    // A NULL property is a zero value, not an error.
    FakeWmi nulls;
    WmiObject nullRow = processorRow("cpu", 2, 2, 2000, false);
    // The key stays in the row with an empty value, unlike the erased property above. Without a
    // base clock the counter's 100 percent has nothing to scale, so the current clock falls back
    // to 1200.
    nullRow["MaxClockSpeed"] = WmiValue();
    nulls.answer("FROM Win32_Processor", {nullRow});
    info = cpuInfoFromWmi(nulls.source(), percent, hybridCores);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->MaxClockSpeedMHz, 0u);
    EXPECT_EQ(info->CurrentClockSpeedMHz, 1200u);
}

// A counter library that answers from a script and records the calls.
struct ScriptedCounter {
    // The defaults let the whole sequence succeed, so a test changes just the step it is about.
    bool open = true;
    bool english = true;
    std::vector<std::string> localizedSuccess;  // paths the localized call accepts
    // Applies to collections after the first; the first one succeeds regardless.
    bool secondCollect = true;
    bool formatted = true;
    // Delivered separately from the success of the format call: a call can succeed and still hand
    // over a bad status, and the result must then be 0.
    std::uint32_t status = 0;
    // Handed out even when formatting fails, so a caller that ignored the failure would return
    // 87.5 instead of 0.
    double value = 87.5;
    // Holds the calls in order. It is also working state, since collect counts its own entries
    // here.
    std::vector<std::string> log;

    // The callbacks hold a pointer to this object, so it must outlive them and must not be moved
    // while they are in use. They read the fields when called, not when created.
    CounterCalls calls() {
        CounterCalls c;
        c.open = [this] {
            log.push_back("open");
            return open;
        };
        c.addEnglish = [this](std::string_view path) {
            log.push_back("english " + std::string(path));
            return english;
        };
        c.addLocalized = [this](std::string_view path) {
            log.push_back("localized " + std::string(path));
            return std::find(localizedSuccess.begin(), localizedSuccess.end(), path) !=
                   localizedSuccess.end();
        };
        c.collect = [this] {
            // Logged before counting, so the current call is included: the first call counts 1 and
            // succeeds, the second counts 2 and returns secondCollect.
            log.push_back("collect");
            int collects = 0;
            for (const std::string& l : log) {
                collects += l == "collect";
            }
            return collects == 1 || secondCollect;
        };
        c.wait = [this] { log.push_back("wait"); };
        c.formatted = [this](std::uint32_t& s, double& v) {
            log.push_back("format");
            s = status;
            v = value;
            return formatted;
        };
        c.close = [this] { log.push_back("close"); };
        return c;
    }
};

TEST(ProcessorCounter, EnglishPathFirstThenTheCzechAndEnglishLocalizedCalls) {
    const std::string english(kProcessorPerformancePath);
    const std::string czech(kProcessorPerformancePathCzech);
    // Pins the Czech path as UTF-8 bytes, where C3 BD is one accented letter. The escape ends
    // before the k because k is not a hex digit.
    EXPECT_EQ(czech, "\\Informace o procesoru(_Total)\\% v\xC3\xBDkon procesoru");

    ScriptedCounter ok;
    EXPECT_EQ(processorPerformancePercent(ok.calls()), 87.5);
    // The whole sequence is compared. A rate counter needs two samples some time apart, so the
    // wait must lie between the collections and formatting must follow the second.
    EXPECT_EQ(ok.log, (std::vector<std::string>{"open", "english " + english, "collect", "wait",
                                                "collect", "format", "close"}));

    ScriptedCounter czechWindows;
    czechWindows.english = false;
    // Only the Czech path is accepted by the localized call. Entry 3 is already the collection, so
    // no further path is tried after a success.
    czechWindows.localizedSuccess = {czech};
    EXPECT_EQ(processorPerformancePercent(czechWindows.calls()), 87.5);
    EXPECT_EQ(czechWindows.log[1], "english " + english);
    EXPECT_EQ(czechWindows.log[2], "localized " + czech);
    EXPECT_EQ(czechWindows.log[3], "collect");

    ScriptedCounter englishLocalized;
    englishLocalized.english = false;
    // The same English text that failed in the English call succeeds in the localized one, but
    // only after the Czech path has been refused.
    englishLocalized.localizedSuccess = {english};
    EXPECT_EQ(processorPerformancePercent(englishLocalized.calls()), 87.5);
    EXPECT_EQ(englishLocalized.log[2], "localized " + czech);
    EXPECT_EQ(englishLocalized.log[3], "localized " + english);
}

TEST(ProcessorCounter, EveryFailureGivesZeroAndClosesTheQuery) {
    // breakIt damages one step of a working script; the lambdas capture nothing and so convert to
    // plain function pointers. closes is false just for a failed open, where there is no query to
    // close.
    struct Case {
        const char* what;
        void (*breakIt)(ScriptedCounter&);
        bool closes;
    };
    const Case cases[] = {
        {"open", [](ScriptedCounter& s) { s.open = false; }, false},
        {"no path", [](ScriptedCounter& s) { s.english = false; }, true},
        {"second collection", [](ScriptedCounter& s) { s.secondCollect = false; }, true},
        {"format call", [](ScriptedCounter& s) { s.formatted = false; }, true},
        {"counter status", [](ScriptedCounter& s) { s.status = 0xC0000BC6; }, true},
    };
    for (const Case& c : cases) {
        ScriptedCounter s;
        c.breakIt(s);
        // 0 is also the value that currentClockMHz takes as an unavailable counter, so a failure
        // here leads to the WMI clock.
        EXPECT_EQ(processorPerformancePercent(s.calls()), 0.0) << c.what;
        // The count must match exactly, so closing twice fails the test just as not closing does.
        EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "close"), c.closes ? 1 : 0) << c.what;
    }
}

TEST(ParseCpuList, Table) {
    using Ids = std::vector<std::uint32_t>;
    // Ranges include both ends, and the newline at the end is accepted.
    EXPECT_EQ(parseCpuList("0-3,8,10-11\n"), (Ids{0, 1, 2, 3, 8, 10, 11}));
    // Empty text is a valid list without ids, which differs from the missing value returned for
    // malformed text.
    EXPECT_EQ(parseCpuList(""), Ids{});
    EXPECT_EQ(parseCpuList("5"), Ids{5});
    // Covers a reversed range, a non-number, an empty element, and a range lacking its start or
    // its end. The last text is well formed but names 4,294,967,296 ids, and it must be refused
    // instead of expanded.
    for (const char* bad : {"3-1", "a", "1,,2", "-4", "1-", "0-4294967295"}) {
        EXPECT_FALSE(parseCpuList(bad).has_value()) << bad;
    }
    // Ten ids exceed the limit of 8 passed as the second argument, so the whole list is refused
    // rather than shortened.
    EXPECT_FALSE(parseCpuList("0-9", 8).has_value());
}

// Writes four processor blocks in the layout of /proc/cpuinfo, with tabs before the colons and a
// blank line after each block. The clocks are 1000.5, 1100.5, 1200.5 and 1300.5 MHz.
std::string cpuinfoText(const char* flags) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += "processor\t: " + std::to_string(i) +
                "\nvendor_id\t: GenuineIntel\nmodel name\t: 12th Gen Intel(R) Core(TM) "
                "i5-1235U\ncpu MHz\t\t: " +
                std::to_string(1000 + 100 * i) + ".500\nflags\t\t: " + flags + "\n\n";
    }
    return text;
}

// Leaves the clocks, capacity and online state at their defaults. Entries with the same package
// and core text are threads of one core; the core text alone may repeat in another package.
LinuxLogicalCpu logical(std::uint32_t id, std::int64_t package, std::string core) {
    LinuxLogicalCpu c;
    c.id = id;
    c.package = package;
    c.core = std::move(core);
    return c;
}

TEST(CpuInfoFromLinuxFacts, CountsClocksAndFlags) {
    LinuxCpuFacts facts;
    facts.cpuinfo = cpuinfoText("fpu vme vmx sse2");
    // Package 0: two cores with two threads each; package 1 is not counted for the
    // per-package figures.
    facts.cpus = {logical(0, 0, "0:0"), logical(1, 0, "0:0"), logical(2, 0, "0:1"),
                  logical(3, 0, "0:1"), logical(4, 1, "0:0")};
    // Package 0 keeps three online processors. Its second core still counts through processor 2,
    // which leaves 3 threads on 2 cores and so still multithreading.
    facts.cpus[3].online = false;
    for (LinuxLogicalCpu& c : facts.cpus) {
        c.baseKHz = 2'400'000;
        c.curKHz = 1'000'000;
    }
    // The mean covers the online processors of package 0: (3000 + 1000 + 1000) / 3 = 1667, which
    // is below the base of 2400.
    facts.cpus[0].curKHz = 3'000'000;
    CPUInfo info = cpuInfoFromLinuxFacts(facts);
    EXPECT_EQ(info.Name, "12th Gen Intel(R) Core(TM) i5-1235U");
    EXPECT_EQ(info.Manufacturer, "GenuineIntel");
    EXPECT_EQ(info.NumberOfLogicalProcessors, 3u);
    EXPECT_EQ(info.NumberOfCores, 2u);
    EXPECT_EQ(info.NumberOfEnabledCores, 2u);
    EXPECT_TRUE(info.Multithreading);
    EXPECT_TRUE(info.VirtualizationEnabled);
    EXPECT_EQ(info.MaxClockSpeedMHz, 2400u);
    EXPECT_EQ(info.CurrentClockSpeedMHz, 2400u);  // mean 1667 MHz, shown at the base
    facts.cpus[1].curKHz = 4'000'000;
    facts.cpus[2].curKHz = 4'000'000;
    // (3000 + 4000 + 4000) / 3 = 3666.7 rounds up to 3667. Including the offline processor or the
    // one in package 1, both still at 1000, would give 3000.
    EXPECT_EQ(cpuInfoFromLinuxFacts(facts).CurrentClockSpeedMHz, 3667u);

    // Without cpufreq: no base clock, the mean "cpu MHz" of /proc/cpuinfo.
    for (LinuxLogicalCpu& c : facts.cpus) {
        c.baseKHz.reset();
        c.curKHz.reset();
    }
    info = cpuInfoFromLinuxFacts(facts);
    EXPECT_EQ(info.MaxClockSpeedMHz, 0u);
    // The sum is 4602 and the mean 1150.5, rounded up. All four blocks of the text count here,
    // although processor 3 is marked offline in the facts.
    EXPECT_EQ(info.CurrentClockSpeedMHz, 1151u);  // (1000.5 + 1100.5 + 1200.5 + 1300.5) / 4

    struct FlagCase {
        const char* flags;
        bool virtualization;
    };
    // Flags are matched as whole words, so vmxx and svm2 do not count. The hypervisor flag is
    // enough by itself, as HypervisorPresent is in the WMI rules.
    for (const FlagCase& c : {FlagCase{"fpu svm", true}, FlagCase{"fpu hypervisor sse", true},
                              FlagCase{"fpu vmxx svm2", false}, FlagCase{"", false}}) {
        facts.cpuinfo = cpuinfoText(c.flags);
        EXPECT_EQ(cpuInfoFromLinuxFacts(facts).VirtualizationEnabled, c.virtualization) << c.flags;
    }
}

TEST(CpuInfoFromLinuxFacts, PerformanceAndEfficiencyCores) {
    // Hybrid core types: two performance cores with two threads, four efficiency cores.
    LinuxCpuFacts hybrid;
    for (std::uint32_t id = 0; id < 8; ++id) {
        // Ids 0 to 3 give cores 0, 0, 1, 1 and ids 4 to 7 give cores 4 to 7, so the two groups
        // share no core.
        hybrid.cpus.push_back(logical(id, 0, "0:" + std::to_string(id < 4 ? id / 2 : id)));
    }
    // These lists name logical processors, not cores: the four ids here must come out as two
    // performance cores.
    hybrid.performanceType = std::vector<std::uint32_t>{0, 1, 2, 3};
    hybrid.efficiencyType = std::vector<std::uint32_t>{4, 5, 6, 7};
    CPUInfo info = cpuInfoFromLinuxFacts(hybrid);
    EXPECT_EQ(info.PerformanceCores, 2u);
    EXPECT_EQ(info.EfficiencyCores, 4u);
    EXPECT_EQ(info.NumberOfCores, 6u);

    // CPU capacities of three tiers: the highest tier against the others.
    LinuxCpuFacts tiers;
    // Two processors have the top capacity of 1024; the tiers of 870 and 430 are added together, 3
    // + 3 = 6.
    const std::uint32_t capacities[] = {1024, 1024, 870, 870, 870, 430, 430, 430};
    for (std::uint32_t id = 0; id < 8; ++id) {
        tiers.cpus.push_back(logical(id, 0, "0:" + std::to_string(id)));
        tiers.cpus.back().capacity = capacities[id];
    }
    info = cpuInfoFromLinuxFacts(tiers);
    EXPECT_EQ(info.PerformanceCores, 2u);
    EXPECT_EQ(info.EfficiencyCores, 6u);

    // Equal capacities, or a processor without one: not hybrid.
    for (LinuxLogicalCpu& c : tiers.cpus) {
        c.capacity = 1024;
    }
    EXPECT_EQ(cpuInfoFromLinuxFacts(tiers).PerformanceCores, 0u);
    // Processor 0 now differs from the others, which would suggest a hybrid. The zeros below
    // therefore come from the missing capacity of processor 5, not from equal values.
    tiers.cpus[0].capacity = 430;
    tiers.cpus[5].capacity.reset();
    info = cpuInfoFromLinuxFacts(tiers);
    EXPECT_EQ(info.PerformanceCores, 0u);
    EXPECT_EQ(info.EfficiencyCores, 0u);
}

}  // namespace
}  // namespace kv::sysinfo
