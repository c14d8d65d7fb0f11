/*
 * Checks the LLDP side of discovery, from raw TLV octets to the collected LLDPData. The path under
 * test has three steps: usableLLDPDU accepts or refuses a TLV list and cuts it after the End TLV,
 * decodeLLDPInfo decodes the accepted list, and collectLLDPData merges that result with a second
 * look at the raw list for the management address. The tables build their input with the
 * frame_builder helpers and hold TLVs without an Ethernet header. Smaller tests call the
 * management address and TLV name functions directly.
 */
#include "discovery/lldp.h"

#include <gtest/gtest.h>

#include "discovery/frame_builder.h"

namespace kv::discovery {
namespace {

using namespace testframes;

// These two addresses differ in length, 4 octets against 6, and the table also sends them with
// different subtypes, 1 for IPv4 and 6 for the MAC address.
const Bytes ipv4 = {192, 0, 2, 10};
const Bytes mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Chassis ID, Port ID and TTL in the order a frame must start with. The End TLV is left out on
// purpose, so that a test can put more TLVs behind these three and then close the list itself.
Bytes mandatory() {
    return join({lldpChassisId(4, "abcdef"), lldpPortId(5, "Gi1/0/1"), lldpTTL(120)});
}

// Decodes a TLV list the way the frame walk does; nullopt for an unusable one.
std::optional<LLDPData> decode(const Bytes& tlvs) {
    // The cut list goes into the next step twice: decoded into LldpInfo, and raw, because the
    // choice between several management addresses needs the TLVs themselves.
    const auto raw = usableLLDPDU(tlvs);
    if (!raw) {
        return std::nullopt;
    }
    return collectLLDPData(decodeLLDPInfo(*raw), raw);
}

// A list is usable when Chassis ID, Port ID and TTL come first, carry enough octets and have
// non-zero ID subtypes, and when an End TLV closes it. End counts as the fourth mandatory TLV,
// which is why the case with three TLVs, End among them, is refused.
TEST(LLDPUsable, FrameRules) {
    struct Case {
        const char* name;
        Bytes tlvs;
        bool usable;
    };
    // In the overrun case the header 0x0a 0x10 splits into type 5 (0x0a >> 1) and length 16, but a
    // single octet follows. An ID value of one octet holds just the subtype and no identifier, so
    // it is refused as well.
    const Case cases[] = {
        {"four mandatory TLVs", join({mandatory(), lldpEnd()}), true},
        {"octets after End are ignored", join({mandatory(), lldpEnd(), Bytes{0xde, 0xad, 0xbe}}),
         true},
        {"no End TLV", mandatory(), false},
        {"only three TLVs", join({lldpChassisId(4, "a"), lldpPortId(5, "p"), lldpEnd()}), false},
        {"TLV runs past the frame", join({mandatory(), Bytes{0x0a, 0x10, 'x'}}), false},
        {"lone octet where a TLV header belongs", join({mandatory(), Bytes{0x00}}), false},
        {"chassis subtype 0",
         join({lldpChassisId(0, "a"), lldpPortId(5, "p"), lldpTTL(1), lldpEnd()}), false},
        {"port subtype 0", join({lldpChassisId(4, "a"), lldpPortId(0, "p"), lldpTTL(1), lldpEnd()}),
         false},
        {"chassis ID of one octet",
         join({lldpTlv(1, Bytes{4}), lldpPortId(5, "p"), lldpTTL(1), lldpEnd()}), false},
        {"port ID of one octet",
         join({lldpChassisId(4, "a"), lldpTlv(2, Bytes{5}), lldpTTL(1), lldpEnd()}), false},
        {"TTL of one octet",
         join({lldpChassisId(4, "a"), lldpPortId(5, "p"), lldpTlv(3, Bytes{1}), lldpEnd()}), false},
        {"port ID missing",
         join({lldpChassisId(4, "a"), lldpTTL(1), lldpTlv(5, textBytes("n")), lldpEnd()}), false},
        {"chassis ID missing",
         join({lldpPortId(5, "p"), lldpTTL(1), lldpTlv(5, textBytes("n")), lldpEnd()}), false},
        {"empty", Bytes{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto raw = usableLLDPDU(c.tlvs);
        EXPECT_EQ(raw.has_value(), c.usable);
    }
}

TEST(LLDPUsable, ListEndsWithTheEndTLV) {
    const Bytes tlvs = join({mandatory(), lldpEnd(), Bytes{1, 2, 3, 4}});
    const auto raw = usableLLDPDU(tlvs);
    ASSERT_TRUE(raw);
    // The four octets behind End are gone while the End TLV itself stays in the list.
    EXPECT_EQ(raw->size(), tlvs.size() - 4);
}

TEST(DecodeMgmtAddressTLV, Layout) {
    struct Case {
        const char* name;
        Bytes value;
        bool decoded;
        std::uint8_t subtype;
        Bytes address;
        std::uint32_t ifNumber;
        std::string oid;
    };
    const Bytes oid = {0x2b, 0x06, 0x01};
    // The interface number has four different octets, so a wrong byte order in the decoder cannot
    // go unnoticed.
    Bytes withOid = lldpMgmtAddressValue(1, ipv4, oid, 2, 0x01020304);
    Bytes oidCut = withOid;
    oidCut.pop_back();  // the object identifier length says 3, only 2 remain
    // The first octet of the value counts the subtype and the address, 5 for IPv4. A count of 20
    // points past the 12 octets present, and a count of 1 leaves room for the subtype but for no
    // address.
    Bytes lengthTooBig = lldpMgmtAddressValue(1, ipv4);
    lengthTooBig[0] = 20;
    Bytes lengthOne = lldpMgmtAddressValue(1, ipv4);
    lengthOne[0] = 1;
    // A damaged OID costs just the OID, and the address and interface number are still returned.
    // Damage in front of it, in the address length or the total size, refuses the whole value.
    const Case cases[] = {
        {"IPv4 without OID", lldpMgmtAddressValue(1, ipv4, {}, 2, 7), true, 1, ipv4, 7, ""},
        {"IPv4 with OID", withOid, true, 1, ipv4, 0x01020304, "\x2b\x06\x01"},
        {"OID shorter than its length: kept empty", oidCut, true, 1, ipv4, 0x01020304, ""},
        {"IPv6", lldpMgmtAddressValue(2, linkLocalIPv6), true, 2, linkLocalIPv6, 0, ""},
        {"eight octets", Bytes(8, 0x02), false, 0, {}, 0, ""},
        {"address length 1", lengthOne, false, 0, {}, 0, ""},
        {"length field past the value", lengthTooBig, false, 0, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = decodeMgmtAddressTLV(c.value);
        // ASSERT_EQ leaves the whole test at the first mismatch, so later rows do not run then.
        // The check below skips the refused rows, which have no fields to compare.
        ASSERT_EQ(m.has_value(), c.decoded);
        if (m) {
            EXPECT_EQ(m->subtype, c.subtype);
            EXPECT_EQ(m->address, c.address);
            EXPECT_EQ(m->interfaceNumber, c.ifNumber);
            EXPECT_EQ(m->oid, c.oid);
        }
    }
}

// With no raw list to walk, the address already in LldpInfo is the answer. With neither of them
// the result is an empty address and not an error.
TEST(PreferredMgmtAddress, FallsBackToTheDecodedAddressWithoutRawList) {
    LldpInfo info;
    info.mgmtAddress = MgmtAddress{1, ipv4, 2, 0, ""};
    EXPECT_EQ(preferredMgmtAddress(std::nullopt, info).address, ipv4);
    EXPECT_TRUE(preferredMgmtAddress(std::nullopt, LldpInfo{}).address.empty());
}

struct CollectCase {
    const char* name;
    Bytes tlvs;  // between the mandatory TLVs and End
    LLDPData want;
};

// Starts from a default LLDPData and lets the lambda set what the case expects. Fields it leaves
// alone are still compared, so each row also states which values must stay absent. The parameter
// is auto because every lambda has its own type.
LLDPData lldpWith(auto fill) {
    LLDPData d;
    fill(d);
    return d;
}

TEST(CollectLLDPData, Table) {
    // The last octet is unprintable, which shows that the OID is taken over as raw octets and is
    // neither parsed nor cleaned up.
    const Bytes oid = {'1', '.', '3', 0x01};
    // How far a damaged TLV reaches depends on its kind. A short 802.1 or 802.3 TLV stops the
    // decoding of its own organization, a short capabilities, management address or
    // organizationally specific TLV ends the decoding of the frame, and a short network policy is
    // just passed over. What was decoded before the damage is kept.
    const CollectCase cases[] = {
        {"names copied unchanged",
         join({lldpTlv(5, textBytes(" sw1 ")), lldpTlv(6, textBytes("desc\xff")),
               lldpTlv(4, textBytes("Gi1/0/1"))}),
         lldpWith([](LLDPData& d) {
             d.SystemName = " sw1 ";
             // 0xff cannot occur in valid UTF-8, so this fails if the text is repaired or replaced
             // on the way.
             d.SystemDescription = "desc\xff";
             d.PortDescription = "Gi1/0/1";
         })},
        {"port VLAN", lldpPortVlanId(120), lldpWith([](LLDPData& d) { d.PortVLANID = 120; })},
        {"port VLAN 0 is absent", lldpPortVlanId(0), LLDPData{}},
        {"short 802.1 TLV stops its decoding",
         join({lldpOrgTlv(ouiIEEE8021, 1, Bytes{0x01}), lldpPortVlanId(5)}), LLDPData{}},
        {"IPv4 address with OID", lldpMgmtAddress(1, ipv4, oid), lldpWith([&](LLDPData& d) {
             d.ManagementAddress = "192.0.2.10";
             d.MgmtOID = "1.3\x01";
         })},
        {"IPv6 address prints in full", lldpMgmtAddress(2, linkLocalIPv6),
         lldpWith(
             [](LLDPData& d) { d.ManagementAddress = "fe80:0000:0000:0000:0211:22ff:fe33:4455"; })},
        {"IPv6 first, IPv4 second: IPv4 wins",
         join({lldpMgmtAddress(2, linkLocalIPv6), lldpMgmtAddress(1, ipv4)}),
         lldpWith([](LLDPData& d) { d.ManagementAddress = "192.0.2.10"; })},
        {"MAC address first, IPv6 second: IPv6 wins",
         join({lldpMgmtAddress(6, mac), lldpMgmtAddress(2, linkLocalIPv6)}),
         lldpWith(
             [](LLDPData& d) { d.ManagementAddress = "fe80:0000:0000:0000:0211:22ff:fe33:4455"; })},
        {"first of two IPv4 addresses",
         join({lldpMgmtAddress(1, Bytes{10, 0, 0, 1}), lldpMgmtAddress(1, ipv4)}),
         lldpWith([](LLDPData& d) { d.ManagementAddress = "10.0.0.1"; })},
        {"only a MAC address: no address, OID kept", lldpMgmtAddress(6, mac, oid),
         lldpWith([](LLDPData& d) { d.MgmtOID = "1.3\x01"; })},
        {"IPv4 subtype with three octets", lldpMgmtAddress(1, Bytes{10, 0, 0}), LLDPData{}},
        {"MAC/PHY", lldpMacPhy(0x03, 0x6c01, 30), lldpWith([](LLDPData& d) {
             // The two flags come from the low bits of the first octet: 0x03 sets both, and 0x01
             // in a later row sets the first alone.
             d.MACPHYStatus = MACPHYInfo{true, true, 30, 0x6c01};
         })},
        {"MAC/PHY with only the MAU type", lldpMacPhy(0, 0, 16), lldpWith([](LLDPData& d) {
             // A non-zero MAU type is enough to report the status. In the next row a capability of
             // 0x6c01 with no flag and no MAU type is not.
             d.MACPHYStatus = MACPHYInfo{false, false, 16, 0};
         })},
        {"MAC/PHY all zero bits and MAU: absent", lldpMacPhy(0, 0x6c01, 0), LLDPData{}},
        {"power with extension", lldpPowerViaMdi(0x07, 1, 4, true, 255, 250),
         lldpWith([](LLDPData& d) { d.PowerViaMDI = PowerInfo{true, true, true, 4, 255, 250}; })},
        {"power without extension", lldpPowerViaMdi(0x02, 1, 0),
         lldpWith([](LLDPData& d) { d.PowerViaMDI = PowerInfo{false, true, false, 0, 0, 0}; })},
        {"power class alone", lldpPowerViaMdi(0x00, 1, 3),
         lldpWith([](LLDPData& d) { d.PowerViaMDI = PowerInfo{false, false, false, 3, 0, 0}; })},
        {"power with only the port class bit: absent", lldpPowerViaMdi(0x01, 1, 0), LLDPData{}},
        {"short MAC/PHY stops the 802.3 decoding",
         join({lldpOrgTlv(ouiIEEE8023, 1, Bytes{3, 0, 0, 0}), lldpPowerViaMdi(0x07, 1, 4)}),
         LLDPData{}},
        {"short power TLV after MAC/PHY keeps MAC/PHY",
         join({lldpMacPhy(0x01, 0, 0), lldpOrgTlv(ouiIEEE8023, 2, Bytes{7, 1})}),
         lldpWith([](LLDPData& d) {
             // The power TLV has two octets of information where three are needed. It yields no
             // PowerViaMDI but does not undo the MAC/PHY values read before it.
             d.MACPHYStatus = MACPHYInfo{true, false, 0, 0};
         })},
        {"system capabilities under 4 octets end the frame's decoding",
         join({lldpTlv(5, textBytes("before")), lldpTlv(7, Bytes{0, 4, 0}),
               lldpTlv(6, textBytes("after"))}),
         lldpWith([](LLDPData& d) { d.SystemName = "before"; })},
        {"organizationally specific TLV under 4 octets ends the decoding",
         join({lldpTlv(127, Bytes{0x00, 0x80, 0xc2}), lldpPortVlanId(9),
               lldpTlv(5, textBytes("after"))}),
         LLDPData{}},
        {"management address shorter than its fields: later TLVs stay empty",
         join({lldpTlv(6, textBytes("before")), lldpTlv(8, Bytes{5, 1, 10, 0, 0, 1, 2, 0}),
               lldpTlv(5, textBytes("after")), lldpPortVlanId(7)}),
         lldpWith([](LLDPData& d) { d.SystemDescription = "before"; })},
        {"cut OID ends the decoding but the raw walk still finds the address",
         join({lldpTlv(8,
                       [&] {
                           // Dropping the last octet leaves an OID length of 4 with 3 octets
                           // behind it. The decoder gives up there, so the OID and the system name
                           // stay empty, while the walk over the raw list needs just the address,
                           // which is complete.
                           Bytes v = lldpMgmtAddressValue(1, ipv4, oid);
                           v.pop_back();
                           return v;
                       }()),
               lldpTlv(5, textBytes("after"))}),
         lldpWith([](LLDPData& d) { d.ManagementAddress = "192.0.2.10"; })},
        {"voice policy, tagged", lldpNetworkPolicy(1, false, true, 110, 5, 46),
         lldpWith([](LLDPData& d) {
             // The three packed octets are 0x40 0xdd 0x6e, or 0100 0000 1101 1101 0110 1110 in
             // bits. From the left: unknown 0, tagged 1, one reserved bit, twelve bits of VLAN
             // (110), three of priority (5) and six of DSCP (46). Rows further down write the same
             // octets out by hand.
             d.VoiceVLAN = VoicePolicyInfo{false, true, 110, 5, 46};
         })},
        {"voice policy, untagged, extreme field values",
         lldpNetworkPolicy(1, false, false, 4095, 7, 63), lldpWith([](LLDPData& d) {
             // These values fill their 12, 3 and 6 bits completely, so a shift or mask that is off
             // by one bit changes a result.
             d.VoiceVLAN = VoicePolicyInfo{false, false, 4095, 7, 63};
         })},
        {"voice policy marked unknown: nothing else taken",
         lldpNetworkPolicy(1, true, true, 110, 5, 46), lldpWith([](LLDPData& d) {
             // The TLV does carry tagged, 110, 5 and 46, but with the unknown flag set these must
             // be dropped and not reported as a policy.
             d.VoiceVLAN = VoicePolicyInfo{true, false, 0, 0, 0};
         })},
        {"voice signaling policy alone is not the voice VLAN",
         lldpNetworkPolicy(2, false, true, 120, 4, 24), LLDPData{}},
        {"voice policy after a voice signaling policy",
         join({lldpNetworkPolicy(2, false, true, 120, 4, 24),
               lldpNetworkPolicy(1, false, true, 110, 5, 46)}),
         lldpWith([](LLDPData& d) {
             // Application type 2 is skipped and does not take the place of the first voice
             // policy, which has type 1.
             d.VoiceVLAN = VoicePolicyInfo{false, true, 110, 5, 46};
         })},
        {"first voice policy wins",
         join({lldpNetworkPolicy(1, false, true, 110, 5, 46),
               lldpNetworkPolicy(1, false, false, 111, 0, 0)}),
         lldpWith([](LLDPData& d) {
             d.VoiceVLAN = VoicePolicyInfo{false, true, 110, 5, 46};
         })},
        {"short network policy is passed over, later TLVs stay",
         join({lldpOrgTlv(ouiLLDPMED, 2, Bytes{1, 0x40, 0xdd}), lldpTlv(5, textBytes("after")),
               lldpNetworkPolicy(1, false, true, 110, 5, 46)}),
         lldpWith([](LLDPData& d) {
             // The short policy has three octets after the subtype instead of four. The walk goes
             // on behind it, and the complete policy at the end still counts as the first one.
             d.SystemName = "after";
             d.VoiceVLAN = VoicePolicyInfo{false, true, 110, 5, 46};
         })},
        {"network policy without information octets",
         join({lldpOrgTlv(ouiLLDPMED, 2, Bytes{}), lldpPortVlanId(7)}),
         lldpWith([](LLDPData& d) { d.PortVLANID = 7; })},
        {"unknown LLDP-MED subtype carrying a voice-like value",
         lldpOrgTlv(ouiLLDPMED, 12, Bytes{1, 0x40, 0xdd, 0x6e}), LLDPData{}},
        {"subtype 2 of another organization is not a network policy",
         lldpOrgTlv({0x00, 0x00, 0x0c}, 2, Bytes{1, 0x40, 0xdd, 0x6e}), LLDPData{}},
        {"unknown TLV types are passed over",
         join({lldpTlv(9, textBytes("x")), lldpTlv(5, textBytes("sw"))}),
         lldpWith([](LLDPData& d) { d.SystemName = "sw"; })},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's TLVs sit between the mandatory ones and End, so the list is usable and a
        // failure points to the decoding and not to the frame rules.
        const auto got = decode(join({mandatory(), c.tlvs, lldpEnd()}));
        ASSERT_TRUE(got.has_value());
        // Fields are compared one by one so that a failure names the field. A new field of
        // LLDPData needs its own line here, or the table does not check it.
        EXPECT_EQ(got->SystemName, c.want.SystemName);
        EXPECT_EQ(got->SystemDescription, c.want.SystemDescription);
        EXPECT_EQ(got->PortDescription, c.want.PortDescription);
        EXPECT_EQ(got->PortVLANID, c.want.PortVLANID);
        EXPECT_EQ(got->ManagementAddress, c.want.ManagementAddress);
        EXPECT_EQ(got->MgmtOID, c.want.MgmtOID);
        EXPECT_EQ(got->MACPHYStatus, c.want.MACPHYStatus);
        EXPECT_EQ(got->PowerViaMDI, c.want.PowerViaMDI);
        EXPECT_EQ(got->VoiceVLAN, c.want.VoiceVLAN);
    }
}

// An unknown plain type has an empty name, while an unknown organization or subtype under type 127
// falls back to a general name. The subtype is the fourth octet of the value, after the three of
// the OUI.
TEST(LLDPTLVName, TypesAndOrganizationSubtypes) {
    const struct {
        std::uint8_t type;
        Bytes value;
        std::string_view name;
    } cases[] = {
        {0, {}, "End of LLDPDU"},
        {8, Bytes(12, 0), "Management Address"},
        {9, {}, ""},
        {126, {}, ""},
        {127, {0x00, 0x80, 0xc2, 0x01, 0x00, 0x78}, "IEEE 802.1 Port VLAN ID"},
        {127, {0x00, 0x12, 0x0f, 0x02, 0x07}, "IEEE 802.3 Power via MDI"},
        {127, {0x00, 0x12, 0xbb, 0x02, 1, 0, 0, 0}, "LLDP-MED Network Policy"},
        {127, {0x00, 0x12, 0xbb, 0x0c}, "Organizationally Specific"},
        {127, {0x00, 0x00, 0x0c, 0x01}, "Organizationally Specific"},
        {127, {0x00, 0x80}, "Organizationally Specific"},  // too short for its subtype
    };
    for (const auto& c : cases) {
        // The type is converted to int because a stream prints std::uint8_t as a character.
        EXPECT_EQ(lldpTLVName(c.type, c.value), c.name) << int{c.type};
    }
}

// LldpInfo has room for one management address, and a later valid TLV replaces an earlier one.
// This differs from the choice made with the raw list, where the first of two IPv4 addresses wins.
TEST(CollectLLDPData, LastValidManagementAddressIsTheDecodedOne) {
    const Bytes tlvs = join(
        {mandatory(), lldpMgmtAddress(6, mac), lldpMgmtAddress(1, Bytes{10, 0, 0, 2}), lldpEnd()});
    const auto raw = usableLLDPDU(tlvs);
    ASSERT_TRUE(raw);
    const LldpInfo info = decodeLLDPInfo(*raw);
    ASSERT_TRUE(info.mgmtAddress);
    EXPECT_EQ(info.mgmtAddress->address, (Bytes{10, 0, 0, 2}));
    // Without the raw list the decoded address is used.
    EXPECT_EQ(collectLLDPData(info, std::nullopt).ManagementAddress, "10.0.0.2");
}

}  // namespace
}  // namespace kv::discovery
