// The time limit of one WMI query, over a scripted enumeration: a provider that never
// answers ends the query at the limit; one that answers in time is read to its end.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/wmi_limits.h"
#include "platform/wql_select.h"

namespace kv::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The callback sleeps through the whole wait it is handed, so time passes just as with a provider
// that stays silent. The deadline and the limit are separate arguments: the first ends the loop,
// the second appears in the error text.
TEST(WmiTimeLimit, AHungProviderEndsItsQueryAtTheLimit) {
    const auto limit = 300ms;
    const auto start = Clock::now();
    std::vector<std::chrono::milliseconds> waits;
    Status s = enumerateUntil(start + limit, limit, [&](std::chrono::milliseconds wait) {
        waits.push_back(wait);
        std::this_thread::sleep_for(wait);  // nothing comes within the wait
        return Result<WmiNext>(WmiNext::TimedOut);
    });
    const auto took = Clock::now() - start;
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().has(kWmiTimeLimitPassed));
    EXPECT_EQ(s.error().text(), "wmi: time limit of 300ms passed");
    EXPECT_GE(took, limit);
    // The 2s of slack keeps a busy machine from failing the test.
    EXPECT_LT(took, limit + 2s);
    ASSERT_FALSE(waits.empty());
    EXPECT_LE(waits.front(), limit);  // never longer than what is left
}

TEST(WmiTimeLimit, SlowButInTimeObjectsAreAllRead) {
    int objects = 0;
    int calls = 0;
    Status s = enumerateUntil(Clock::now() + 10s, 10s, [&](std::chrono::milliseconds) {
        ++calls;
        // Odd calls time out and even ones answer: calls 2, 4 and 6 bring the three objects and
        // call 8 the end. A timeout before the deadline must therefore lead to another call, not
        // to an error.
        if (calls % 2 == 1) {
            std::this_thread::sleep_for(10ms);
            return Result<WmiNext>(WmiNext::TimedOut);  // a slow provider: ask again
        }
        if (objects == 3) {
            return Result<WmiNext>(WmiNext::End);
        }
        ++objects;
        return Result<WmiNext>(WmiNext::Object);
    });
    ASSERT_TRUE(s.ok()) << s.error().text();
    EXPECT_EQ(objects, 3);

    // An error from the callback ends the enumeration and comes back with its text unchanged.
    Status failed = enumerateUntil(Clock::now() + 10s, 10s, [](std::chrono::milliseconds) {
        return Result<WmiNext>(Error("wmi: Next: provider failure"));
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "wmi: Next: provider failure");

    // A deadline already gone: no call at all.
    int late = 0;
    Status passed = enumerateUntil(Clock::now() - 1ms, 15s, [&](std::chrono::milliseconds) {
        ++late;
        return Result<WmiNext>(WmiNext::End);
    });
    EXPECT_FALSE(passed.ok());
    // The 15s comes from the limit argument, though the deadline passed just 1ms ago.
    EXPECT_EQ(passed.error().text(), "wmi: time limit of 15s passed");
    EXPECT_EQ(late, 0);
}

// rest keeps its leading space, so the query can be put together again by appending it to the
// class name.
TEST(WqlSelect, TheQueryAskedAgainWithoutTheMissingProperties) {
    const auto select = parseWqlSelect(
        "SELECT Capacity, SMBIOSMemoryType, Speed FROM Win32_PhysicalMemory WHERE Speed > 0");
    ASSERT_TRUE(select.has_value());
    EXPECT_EQ(select->properties,
              (std::vector<std::string>{"Capacity", "SMBIOSMemoryType", "Speed"}));
    EXPECT_EQ(select->className, "Win32_PhysicalMemory");
    EXPECT_EQ(select->rest, " WHERE Speed > 0");
    // The names are asked for as Speed, Capacity but come out as Capacity, Speed: the order is
    // that of the parsed query.
    EXPECT_EQ(wqlSelecting(*select, {"Speed", "Capacity"}),
              "SELECT Capacity, Speed FROM Win32_PhysicalMemory WHERE Speed > 0");
    // With no property left there is no query to ask, hence no text rather than an empty list
    // after SELECT.
    EXPECT_EQ(wqlSelecting(*select, {}), std::nullopt);

    // Keywords match in lower case too, and the space after the class name does not end up in
    // rest.
    const auto lower = parseWqlSelect("  select Name from Win32_Processor ");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->properties, std::vector<std::string>{"Name"});
    EXPECT_EQ(lower->className, "Win32_Processor");
    EXPECT_EQ(lower->rest, "");
    // The star is kept as a single property name.
    EXPECT_EQ(parseWqlSelect("SELECT * FROM MSFT_Disk")->properties, std::vector<std::string>{"*"});

    // Near misses: a misspelt keyword, a missing FROM or class name, an empty place in the list, a
    // character no name may hold, and FROM run together with the class.
    for (const char* bad :
         {"SELEKT Name FROM X", "SELECT Name", "SELECT FROM X", "SELECT Name, FROM X",
          "SELECT Na-me FROM X", "SELECT Name FROM", "SELECT Name FROMX", ""}) {
        EXPECT_FALSE(parseWqlSelect(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace kv::platform
