// Conversion of WMI property values into row fields, and the filling of rows by
// property name.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/wmi_rows.h"

namespace kv::platform {
namespace {

using Texts = std::vector<std::string>;

// Runs one conversion into a field of type Int and hands back the field as text, so that results
// of all widths can be compared in one table. The success of the conversion goes out through ok.
template <class Int>
std::string convertInteger(const WmiValue& value, bool& ok) {
    Int field = 123;  // a failed or null conversion must leave zero, not this
    ok = assignWmiValue("P", value, field).ok();
    // The unary plus promotes the 8-bit and 16-bit types to int, so they print as numbers and not
    // as characters.
    return std::to_string(+field);
}

// One row of the table below. field is the expected content after the call, on failure as well; it
// is text because no single integer type holds both the lowest int64 and the highest uint64.
struct IntegerCase {
    std::string type;
    WmiValue value;
    bool ok;
    std::string field;
};

// Turns the type name of a case, known at run time, into the matching template instance.
std::string convertCase(const IntegerCase& c, bool& ok) {
    if (c.type == "u8")
        return convertInteger<std::uint8_t>(c.value, ok);
    if (c.type == "u16")
        return convertInteger<std::uint16_t>(c.value, ok);
    if (c.type == "u32")
        return convertInteger<std::uint32_t>(c.value, ok);
    if (c.type == "u64")
        return convertInteger<std::uint64_t>(c.value, ok);
    if (c.type == "i8")
        return convertInteger<std::int8_t>(c.value, ok);
    if (c.type == "i16")
        return convertInteger<std::int16_t>(c.value, ok);
    if (c.type == "i32")
        return convertInteger<std::int32_t>(c.value, ok);
    // Whatever is not matched above is treated as i64, so a mistyped type name in the table would
    // run as i64 without notice.
    return convertInteger<std::int64_t>(c.value, ok);
}

TEST(AssignWmiValue, IntegersToEachWidth) {
    const std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();
    // Limits come in pairs: 255 fits u8 and 256 does not, -128 fits i8 and -129 does not. The
    // value decides, not the signedness it arrives with: an unsigned 127 fits i8, a signed -1 fits
    // no unsigned field. Text must be a decimal number from end to end, with one optional sign, so
    // "+7" gives 7 while " 12", "12a" and "0x10" fail. Null succeeds with zero; a boolean or a
    // list is refused.
    const IntegerCase cases[] = {
        {"u8", std::uint64_t{255}, true, "255"},
        {"u8", std::uint64_t{256}, false, "0"},
        {"u8", std::int64_t{-1}, false, "0"},
        {"u8", std::string("200"), true, "200"},
        {"u8", std::string("256"), false, "0"},
        {"u16", std::uint64_t{65535}, true, "65535"},
        {"u16", std::int64_t{65536}, false, "0"},
        {"u32", std::uint64_t{4294967295u}, true, "4294967295"},
        {"u32", std::uint64_t{4294967296u}, false, "0"},
        {"u32", std::int64_t{-1}, false, "0"},
        {"u64", u64max, true, "18446744073709551615"},
        {"u64", std::string("18446744073709551615"), true, "18446744073709551615"},
        {"u64", std::string("18446744073709551616"), false, "0"},
        {"u64", std::string("512105932800"), true, "512105932800"},
        {"u64", std::string("+7"), true, "7"},
        {"u64", std::string("-0"), true, "0"},
        {"u64", std::string("-5"), false, "0"},
        {"u64", std::string("12a"), false, "0"},
        {"u64", std::string(""), false, "0"},
        {"u64", std::string(" 12"), false, "0"},
        {"u64", std::string("0x10"), false, "0"},
        {"u64", std::string("1.5"), false, "0"},
        {"i8", std::int64_t{-128}, true, "-128"},
        {"i8", std::int64_t{-129}, false, "0"},
        {"i8", std::uint64_t{127}, true, "127"},
        {"i8", std::uint64_t{128}, false, "0"},
        {"i16", std::int64_t{-32768}, true, "-32768"},
        {"i16", std::int64_t{32768}, false, "0"},
        {"i32", std::int64_t{-2147483648LL}, true, "-2147483648"},
        {"i32", std::uint64_t{2147483648u}, false, "0"},
        {"i64", std::string("-9223372036854775808"), true, "-9223372036854775808"},
        {"i64", std::string("9223372036854775808"), false, "0"},
        {"i64", std::uint64_t{9223372036854775808u}, false, "0"},
        {"i64", std::string("--1"), false, "0"},
        {"u64", WmiValue(), true, "0"},
        {"i32", WmiValue(), true, "0"},
        {"u32", true, false, "0"},
        {"i64", Texts{"1"}, false, "0"},
    };
    for (const IntegerCase& c : cases) {
        bool ok = false;
        std::string field = convertCase(c, ok);
        // c refers to the array element itself, so the pointer difference is the index of the
        // case; a copy in the loop would break it.
        EXPECT_EQ(ok, c.ok) << c.type << " case " << (&c - cases);
        EXPECT_EQ(field, c.field) << c.type << " case " << (&c - cases);
    }
}

// The other field types follow the same rules as integers: null succeeds and empties the field,
// and a value of another kind is refused, not converted. The fields start with old content so that
// a missing reset shows.
TEST(AssignWmiValue, TextBooleanAndList) {
    std::string text = "old";
    EXPECT_TRUE(assignWmiValue("P", std::string("Dell Inc."), text).ok());
    EXPECT_EQ(text, "Dell Inc.");
    EXPECT_TRUE(assignWmiValue("P", WmiValue(), text).ok());
    EXPECT_EQ(text, "");
    text = "old";
    // A number is not turned into text, and the failure clears the "old" set just before.
    EXPECT_FALSE(assignWmiValue("P", std::uint64_t{5}, text).ok());
    EXPECT_EQ(text, "");

    bool flag = false;
    EXPECT_TRUE(assignWmiValue("P", true, flag).ok());
    EXPECT_TRUE(flag);
    EXPECT_TRUE(assignWmiValue("P", WmiValue(), flag).ok());
    EXPECT_FALSE(flag);
    // Text is parsed for integer fields but not for booleans, so even "true" fails.
    EXPECT_FALSE(assignWmiValue("P", std::string("true"), flag).ok());

    Texts list{"stale"};
    EXPECT_TRUE(assignWmiValue("P", Texts{"192.168.1.1", "fe80::1"}, list).ok());
    EXPECT_EQ(list, (Texts{"192.168.1.1", "fe80::1"}));
    EXPECT_TRUE(assignWmiValue("P", WmiValue(), list).ok());
    EXPECT_TRUE(list.empty());
    // A single text is not wrapped into a list of one.
    EXPECT_FALSE(assignWmiValue("P", std::string("10.0.0.1"), list).ok());
}

// The property name passed in serves the message. Text that is no number is quoted in it, while a
// number out of range is given bare with the width and signedness of the field: 300 is above the
// 255 of a uint8.
TEST(AssignWmiValue, ErrorTextsNameThePropertyAndValue) {
    std::uint64_t size = 0;
    Status s = assignWmiValue("Size", std::string("12a"), size);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), "wmi: property \"Size\": \"12a\" is not a decimal number");
    std::uint8_t small = 0;
    s = assignWmiValue("Level", std::uint64_t{300}, small);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), "wmi: property \"Level\": 300 does not fit a 8-bit unsigned field");
}

// A row type with one member for each kind of field: text, two integer widths, boolean and list.
// The initial values matter because a property that is absent must read as zero or false.
struct diskRow {
    std::string Model;
    std::uint64_t Size = 0;
    std::uint32_t Index = 0;
    bool MediaLoaded = false;
    Texts CapabilityDescriptions;

    // Ties each property name to the member it fills. The names are plain strings the compiler
    // cannot check against the members, and their order is the one wmiPropertyNames returns.
    static std::vector<WmiField<diskRow>> wmiFields() {
        return {{"Model", &diskRow::Model},
                {"Size", &diskRow::Size},
                {"Index", &diskRow::Index},
                {"MediaLoaded", &diskRow::MediaLoaded},
                {"CapabilityDescriptions", &diskRow::CapabilityDescriptions}};
    }
};

TEST(FillWmiRows, FillsByPropertyNameInOrder) {
    EXPECT_EQ(wmiPropertyNames<diskRow>(),
              (Texts{"Model", "Size", "Index", "MediaLoaded", "CapabilityDescriptions"}));
    // Index arrives signed in the first object and unsigned in the second, and Size as text; all
    // of them land in unsigned members. Unasked has no entry in wmiFields and is passed over. The
    // nulls of the second object leave their members empty, zero or false without failing the
    // call.
    std::vector<WmiObject> objects = {
        {{"Model", std::string("Disk A")},
         {"Size", std::string("512105932800")},
         {"Index", std::int64_t{0}},
         {"MediaLoaded", true},
         {"CapabilityDescriptions", Texts{"Random Access", "Supports Writing"}},
         {"Unasked", std::string("ignored")}},
        {{"Model", WmiValue()},
         {"Size", WmiValue()},
         {"Index", std::uint64_t{1}},
         {"MediaLoaded", WmiValue()},
         {"CapabilityDescriptions", WmiValue()}},
    };
    std::vector<diskRow> rows(5);  // whatever was there is replaced
    ASSERT_TRUE(fillWmiRows(objects, rows).ok());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Model, "Disk A");
    EXPECT_EQ(rows[0].Size, 512105932800u);
    EXPECT_EQ(rows[0].Index, 0u);
    EXPECT_TRUE(rows[0].MediaLoaded);
    EXPECT_EQ(rows[0].CapabilityDescriptions, (Texts{"Random Access", "Supports Writing"}));
    EXPECT_EQ(rows[1].Model, "");
    EXPECT_EQ(rows[1].Size, 0u);
    EXPECT_EQ(rows[1].Index, 1u);
    EXPECT_FALSE(rows[1].MediaLoaded);
    EXPECT_TRUE(rows[1].CapabilityDescriptions.empty());
}

TEST(FillWmiRows, APropertyTheObjectLacksIsAbsentNotAFailure) {
    std::vector<WmiObject> objects = {
        {{"Model", std::string("Disk A")},
         {"Size", std::string("1000")},
         {"Index", std::int64_t{0}}},
        {{"Model", std::string("Disk B")},
         {"Size", std::string("2000")},
         {"Index", std::int64_t{1}}},
    };
    // MediaLoaded and CapabilityDescriptions are not there (a class without them).
    std::vector<diskRow> rows(1);
    // Set in advance in a row that already exists: the false expected below shows that old rows
    // are not reused with their content.
    rows[0].MediaLoaded = true;
    Status s = fillWmiRows(objects, rows);
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].MediaLoaded);
    EXPECT_TRUE(rows[0].CapabilityDescriptions.empty());
    EXPECT_EQ(rows[0].Model, "Disk A");
    EXPECT_EQ(rows[1].Model, "Disk B");
    EXPECT_EQ(rows[1].Size, 2000u);
    EXPECT_EQ(rows[1].Index, 1u);
}

// A value that cannot be converted costs its own field and the success of the call, nothing more:
// the rest of that row and the row after it are still filled. A caller may thus use the rows
// although the status is an error.
TEST(FillWmiRows, BadDecimalFailsButKeepsTheOtherRows) {
    std::vector<WmiObject> objects(2);
    for (WmiObject& o : objects) {
        o = {{"Model", std::string("M")},
             {"Size", std::string("1")},
             {"Index", std::int64_t{0}},
             {"MediaLoaded", false},
             {"CapabilityDescriptions", Texts{}}};
    }
    // Replaces Size in the first object alone; the second keeps "1", which shows that filling went
    // on after the error.
    objects[0]["Size"] = std::string("huge");
    std::vector<diskRow> rows;
    Status s = fillWmiRows(objects, rows);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), "wmi: property \"Size\": \"huge\" is not a decimal number");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Size, 0u);
    EXPECT_EQ(rows[0].Model, "M");
    EXPECT_EQ(rows[1].Size, 1u);
}

}  // namespace
}  // namespace kv::platform
