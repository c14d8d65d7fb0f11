/*
 * Reads the same six bytes through fresh readers to check byte order, position and failure. A read
 * that does not fit gives zero or an empty view, leaves the position where it was and sets a flag
 * that later reads do not clear. A caller can therefore make several reads in a row and ask ok()
 * once at the end.
 */
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

const std::vector<std::uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

TEST(ByteReader, ReadsBothByteOrders) {
    ByteReader r(data);
    EXPECT_EQ(r.u16be(), 0x0102);
    // Starts at the third byte: 03 is the low byte and 04 the high one, which gives 0x0403.
    EXPECT_EQ(r.u16le(), 0x0403);
    ByteReader r2(data);
    EXPECT_EQ(r2.u32be(), 0x01020304u);
    ByteReader r3(data);
    EXPECT_EQ(r3.u32le(), 0x04030201u);
    EXPECT_EQ(r3.u8(), 0x05);
    EXPECT_TRUE(r3.ok());
    EXPECT_EQ(r3.remaining(), 1u);
}

TEST(ByteReader, ShortReadFailsWithoutMovingAndStaysFailed) {
    struct Case {
        const char* name;
        std::size_t consumeFirst;
        int readWidth;  // bytes of the failing read
    };
    const Case cases[] = {{"u8 at end", 6, 1},
                          {"u16 over end", 5, 2},
                          {"u32 over end", 3, 4},
                          {"bytes over end", 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(data);
        // For "u32 over end" three bytes are skipped and three remain, one fewer than the read
        // needs.
        r.skip(c.consumeFirst);
        // Starts at 1, so the zero expected below can only come from the failed read.
        std::uint64_t v = 1;
        switch (c.readWidth) {
            case 1:
                v = r.u8();
                break;
            case 2:
                v = r.u16be();
                break;
            case 4:
                v = r.u32le();
                break;
            default:
                v = r.bytes(static_cast<std::size_t>(c.readWidth)).size();
                break;
        }
        EXPECT_EQ(v, 0u);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.position(), c.consumeFirst);
        // A later read that would fit still fails: the flag is sticky.
        r.u8();
        EXPECT_FALSE(r.ok());
    }
}

TEST(ByteReader, BytesAndRestAreViewsIntoTheData) {
    ByteReader r(data);
    const auto two = r.bytes(2);
    ASSERT_EQ(two.size(), 2u);
    // The equal address proves that nothing was copied; the view is good only as long as the data
    // lives.
    EXPECT_EQ(two.data(), data.data());
    EXPECT_FALSE(r.skip(100));
    ByteReader r2(data);
    r2.skip(4);
    const auto rest = r2.rest();
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0], 0x05);
    // rest() also moves the reader to the end.
    EXPECT_TRUE(r2.empty());
    EXPECT_EQ(asText(rest).size(), 2u);
}

TEST(ByteReader, HugeLengthDoesNotWrap) {
    ByteReader r(data);
    r.skip(1);
    // Position 1 plus SIZE_MAX wraps round to 0, so a test of position + length against the size
    // would let this through.
    EXPECT_TRUE(r.bytes(SIZE_MAX).empty());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 1u);
}

}  // namespace
}  // namespace kv
