/*
 * Checks how IPAddress reads and prints text and how its values compare. A table sends each text
 * through parse and, where it is accepted, on through toString and is4. The second test builds
 * addresses from raw bytes and compares the values themselves.
 */
#include "netdiag/ip_address.h"

#include <gtest/gtest.h>

namespace kv::netdiag {
namespace {

TEST(IPAddress, ParsesAndPrintsCanonicalForms) {
    struct Case {
        const char* text;
        const char* printed;  // nullptr: rejected
        bool is4;
    };
    const Case cases[] = {
        {"192.168.1.1", "192.168.1.1", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"255.255.255.255", "255.255.255.255", true},
        {"256.1.1.1", nullptr, false},
        {"01.2.3.4", nullptr, false},
        {"1.2.3", nullptr, false},
        {"1.2.3.4.5", nullptr, false},
        {"1.2.3.4 ", nullptr, false},
        {"", nullptr, false},
        {"::1", "::1", false},
        {"fe80::1", "fe80::1", false},
        {"FD00:0:0:0:0:0:0:53", "fd00::53", false},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", false},
        {"::", "::", false},
        {"::ffff:10.0.0.1", "10.0.0.1", true},
        {"fe80::1%12", nullptr, false},
        {"1:2:3:4:5:6:7:8:9", nullptr, false},
        {"1::2::3", nullptr, false},
        {"12345::1", nullptr, false},
        {"1:2:3:4:5:6:7:", nullptr, false},
    };
    for (const Case& c : cases) {
        auto ip = IPAddress::parse(c.text);
        if (c.printed == nullptr) {
            EXPECT_FALSE(ip.has_value()) << c.text;
            continue;
        }
        // ASSERT, since the lines after it dereference the optional.
        ASSERT_TRUE(ip.has_value()) << c.text;
        EXPECT_EQ(ip->toString(), c.printed) << c.text;
        EXPECT_EQ(ip->is4(), c.is4) << c.text;
    }
}

TEST(IPAddress, FourByteFormEqualsMappedForm) {
    const std::uint8_t four[4] = {10, 0, 0, 1};
    // Ten zero bytes, two 0xFF bytes, then the four IPv4 bytes: the mapped form of 10.0.0.1.
    const std::uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1};
    EXPECT_EQ(IPAddress::fromBytes(four), IPAddress::fromBytes(mapped));
    EXPECT_FALSE(IPAddress::fromBytes(four) == IPAddress::v4(10, 0, 0, 2));
    // Three bytes are neither of the two lengths used above, and the result is the empty address.
    EXPECT_TRUE(IPAddress::fromBytes(std::span<const std::uint8_t>(four, 3)).empty());
    EXPECT_FALSE(IPAddress() == IPAddress::v4(0, 0, 0, 0));
    EXPECT_EQ(IPAddress().toString(), "");
}

}  // namespace
}  // namespace kv::netdiag
