/*
 * Checks IP addresses from text or bytes to printed forms, comparison and prefix matching. Parsing
 * settles the family: an IPv4-mapped IPv6 address becomes IPv4, so both spellings print, compare
 * and match alike. A default-made address is a third state beside the two families, the empty one:
 * it has no octets, prints as "" and lies in no prefix.
 */
#include "common/ip_address.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

TEST(IPAddress, ParsesAndPrintsCanonicalForms) {
    struct Case {
        const char* text;
        const char* printed;  // nullptr: rejected
        bool is4;
    };
    // Rejected rows carry false for `is4`, which is not read for them. Printing uses lower case,
    // drops leading zeros and shortens the longest run of zero groups: 2001:0:0:1:0:0:0:1 has runs
    // of two and three, so the second becomes "::". Of equal runs the first is shortened, as in
    // 2001:db8::1:0:0:1.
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
        {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1", false},           // the longer zero run wins
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", false},  // one zero group stays
        {"fe80::", "fe80::", false},
        {"2001:db8:abcd:12::", "2001:db8:abcd:12::", false},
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
        ASSERT_TRUE(ip.has_value()) << c.text;
        EXPECT_EQ(ip->toString(), c.printed) << c.text;
        EXPECT_EQ(ip->is4(), c.is4) << c.text;
    }
}

TEST(IPAddress, FourByteFormEqualsMappedForm) {
    const std::uint8_t four[4] = {10, 0, 0, 1};
    const std::uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1};
    EXPECT_EQ(IPAddress::fromBytes(four), IPAddress::fromBytes(mapped));
    EXPECT_FALSE(IPAddress::fromBytes(four) == IPAddress::v4(10, 0, 0, 2));
    // Three bytes are no address length; the result is the empty address.
    EXPECT_TRUE(IPAddress::fromBytes(std::span<const std::uint8_t>(four, 3)).empty());
    EXPECT_FALSE(IPAddress() == IPAddress::v4(0, 0, 0, 0));
    EXPECT_EQ(IPAddress().toString(), "");
}

TEST(IPAddress, OctetsAndFullText) {
    const IPAddress v4 = IPAddress::v4(192, 0, 2, 1);
    // octets() gives four bytes for IPv4 although fullText() writes the mapped sixteen: 192, 0, 2,
    // 1 end as c000:0201.
    EXPECT_EQ(std::vector<std::uint8_t>(v4.octets().begin(), v4.octets().end()),
              (std::vector<std::uint8_t>{192, 0, 2, 1}));
    EXPECT_EQ(v4.fullText(), "0000:0000:0000:0000:0000:ffff:c000:0201");
    const IPAddress ll = *IPAddress::parse("fe80::211:22ff:fe33:4455");
    EXPECT_EQ(ll.octets().size(), 16u);
    EXPECT_EQ(ll.fullText(), "fe80:0000:0000:0000:0211:22ff:fe33:4455");
    EXPECT_TRUE(ll.is6());
    EXPECT_FALSE(v4.is6());
    EXPECT_TRUE(IPAddress().octets().empty());
    EXPECT_EQ(IPAddress().fullText(), "");
}

TEST(IPAddress, PrefixContainsPerFamily) {
    // Dereferences without a check, so every address in the table has to parse.
    auto ip = [](const char* text) { return *IPAddress::parse(text); };
    const struct {
        const char* name;
        const char* network;
        int prefix;
        const char* address;
        bool want;
    } cases[] = {
        {"same /24", "192.168.1.10", 24, "192.168.1.77", true},
        {"other /24", "192.168.1.10", 24, "192.168.2.77", false},
        {"/23 bit boundary", "192.168.2.1", 23, "192.168.3.9", true},
        {"/25 bit boundary", "192.168.1.1", 25, "192.168.1.200", false},
        {"/32 itself", "10.0.0.5", 32, "10.0.0.5", true},
        {"/0 everything", "10.0.0.5", 0, "8.8.4.4", true},
        {"IPv4-mapped counts as IPv4", "192.168.1.10", 24, "::ffff:192.168.1.77", true},
        {"families differ", "2001:db8:0:1::", 32, "32.1.13.184", false},
        {"IPv6 /0 holds no IPv4", "::", 0, "10.0.0.1", false},
        {"IPv6 /48", "2001:db8:0:1::", 48, "2001:db8:0:1ab::", true},
        {"IPv6 /64 other", "2001:db8:0:1::", 64, "2001:db8:0:2::", false},
        {"IPv6 /127 bit boundary", "fd00::2", 127, "fd00::3", true},
        {"prefix beyond the family", "10.0.0.5", 33, "10.0.0.5", false},
        {"negative prefix", "10.0.0.5", -1, "10.0.0.5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ip(c.network).prefixContains(c.prefix, ip(c.address)), c.want) << c.name;
    }
    // Prefix 0 compares no bits, yet an empty address on either side matches nothing.
    EXPECT_FALSE(IPAddress().prefixContains(0, IPAddress::v4(1, 2, 3, 4)));
    EXPECT_FALSE(IPAddress::v4(1, 2, 3, 4).prefixContains(0, IPAddress()));
}

}  // namespace
}  // namespace kv
