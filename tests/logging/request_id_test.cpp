/*
 * Checks the text form of request identifiers: the version and variant bits forced into sixteen
 * given bytes, the shape and distinctness of generated ones, and the time-based text used when a
 * random source reports failure. Sources are passed in as callables, so the expected strings can
 * be exact.
 */
#include <gtest/gtest.h>

#include <set>

#include "logging/request_id.h"

namespace kv::logging {
namespace {

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

void expectUuidV4(const std::string& id) {
    // A failed size check returns from this helper only, which keeps the fixed indexes below in
    // range.
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(id[i], '-') << id;
        } else {
            EXPECT_TRUE(isLowerHex(id[i])) << id;
        }
    }
    EXPECT_EQ(id[14], '4') << id;
    // The two top bits of this digit are fixed at 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
}

TEST(RequestIdTest, FormatSetsVersionAndVariantBits) {
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    EXPECT_EQ(formatRequestID(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(formatRequestID({}), "00000000-0000-4000-8000-000000000000");
    std::array<std::uint8_t, 16> seq{};
    for (std::size_t i = 0; i < seq.size(); ++i) {
        // Multiples of 17 are 0x00, 0x11 up to 0xFF. Byte 6 turns from 0x66 into 0x46, while byte
        // 8, 0x88, already has the variant bits.
        seq[i] = static_cast<std::uint8_t>(i * 17);
    }
    EXPECT_EQ(formatRequestID(seq), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST(RequestIdTest, SystemSourceGivesDistinctVersion4Identifiers) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = newRequestID();
        expectUuidV4(id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(RequestIdTest, FailingSourceGivesFallbackWithTime) {
    const RandomSource failing = [](std::span<std::uint8_t>) { return false; };
    EXPECT_EQ(newRequestIDFrom(failing, 1771929888500000000), "fallback-1771929888500000000");
    const RandomSource fixed = [](std::span<std::uint8_t> out) {
        for (auto& b : out) {
            b = 0xAB;
        }
        return true;
    };
    EXPECT_EQ(newRequestIDFrom(fixed, 1), "abababab-abab-4bab-abab-abababababab");
}

}  // namespace
}  // namespace kv::logging
