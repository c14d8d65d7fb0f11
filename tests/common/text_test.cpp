/*
 * Checks trimming, splitting, case folding and quoting of text, and the repair of invalid UTF-8
 * one byte at a time.
 */
#include "common/text.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TextTest, TrimSpaceRemovesAsciiAndUnicodeBlanks) {
    EXPECT_EQ(trimSpace("  \t a b \r\n"), "a b");
    // C2 A0 is the no-break space and C2 85 the next-line control, each removed as a whole
    // character.
    EXPECT_EQ(trimSpace("\xC2\xA0x\xC2\x85"), "x");
    EXPECT_EQ(trimSpace(" \t "), "");
    EXPECT_EQ(trimSpace(""), "");
}

TEST(TextTest, SplitLinesDropsCarriageReturnBeforeLineFeed) {
    auto lines = splitLines("a\r\nb\n\nc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "c");
    EXPECT_TRUE(splitLines("").empty());
    // A final line feed ends the last line and opens no empty one after it.
    EXPECT_EQ(splitLines("x\n").size(), 1u);
}

TEST(TextTest, SplitAllKeepsEmptyParts) {
    auto parts = splitAll("a::b:", ":");
    // Two separators in a row and one at the end each leave an empty part: "a", "", "b", "".
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[3], "");
}

TEST(TextTest, CaseFolding) {
    EXPECT_TRUE(equalFold("MailTo:", "mailto:"));
    EXPECT_FALSE(equalFold("mailto", "mailto:"));
    EXPECT_TRUE(startsWithFold("MAILTO:x", "mailto:"));
    // Only ASCII letters change; the two bytes of Č stay as they are.
    EXPECT_EQ(asciiLower("AbČ"), "abČ");
}

TEST(TextTest, QuoteEscapes) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"plain", "\"plain\""},
        {R"(C:\ProgramData\x)", R"("C:\\ProgramData\\x")"},
        {"say \"hi\"\n", R"("say \"hi\"\n")"},
        {"tab\there", R"("tab\there")"},
        {"\a\b\f\r\v", R"("\a\b\f\r\v")"},
        {"\x01", R"("\x01")"},
        {"\x7f", R"("\x7f")"},
        {"čeština — ok", "\"čeština — ok\""},
        {"\xff", R"("\xff")"},
        {"\xC2\x80", R"("\u0080")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote(c.in), c.want) << c.in;
    }
}

TEST(Utf8Test, RepairReplacesEachInvalidByte) {
    EXPECT_EQ(repairUtf8("ok\xff\xfe!"), "ok\xEF\xBF\xBD\xEF\xBF\xBD!");
    EXPECT_EQ(repairUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(repairUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(repairUtf8("Počítač"), "Počítač");
    EXPECT_EQ(repairUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // cut short
}

}  // namespace
}  // namespace kv
