/*
 * Checks the CDP decoding from payload octets to the fields that are reported. Table rows build
 * TLVs with the testframes helpers; for the full decoding, payloadOf wraps them in a frame and
 * lets classifyEthernetFrame cut the payload out again. That payload then takes two paths:
 * decodeCDPInfo followed by collectCDPData, and usableCDPTLVs followed by collectCDPDataFromRaw.
 * The two may differ for the same octets, since a damaged value can end the first path early while
 * the second goes on, so the table holds an expected result for each. Address list decoding and
 * the choice of one address are tested on their own first.
 */
#include "discovery/cdp.h"

#include <gtest/gtest.h>

#include "discovery/ethernet_frame.h"
#include "discovery/frame_builder.h"

namespace kv::discovery {
namespace {

using namespace testframes;

// Two different addresses, so that a result shows which list, or which place in a list, it was
// taken from.
const Bytes ipv4a = {10, 1, 1, 1};
const Bytes ipv4b = {10, 2, 2, 2};

// The CDP payload (header and TLVs) of a built frame.
Bytes payloadOf(const Bytes& tlvs, std::uint8_t version = 2) {
    const Bytes frame = cdpFrame(tlvs, version);
    const DiscoveryPayload p = classifyEthernetFrame(frame);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns Bytes. A wrong kind is therefore reported and the function still
    // returns.
    EXPECT_EQ(p.kind, DiscoveryKind::CDP);
    // Copies the octets into a Bytes of their own, so that the result does not depend on the local
    // frame.
    return Bytes(p.payload.begin(), p.payload.end());
}

kv::IPAddress ip(const Bytes& b) {
    return kv::IPAddress::fromBytes(b);
}

// A payload is usable when its four-octet header is complete, its version is 1 or 2 and its TLVs
// fill the rest exactly. The checksum octets are zero in the usable rows too, which is not the
// right sum for them, so the rows also show that a wrong checksum does not reject a payload.
TEST(CDPUsable, HeaderAndTLVSplit) {
    struct Case {
        const char* name;
        Bytes payload;
        bool usable;
    };
    // The length of a CDP TLV counts its own four header octets, so "sw" is announced with length
    // 6.
    const Bytes tlv = cdpTextTlv(cdptlv::DeviceID, "sw");
    // One bad TLV rejects the whole payload. Length 3 cannot cover the TLV's own header, length 9
    // reaches past the five octets that are there, and two stray octets after a good TLV are too
    // few for another header.
    const Case cases[] = {
        {"version 1", join({Bytes{1, 180, 0, 0}, tlv}), true},
        {"version 2", join({Bytes{2, 180, 0, 0}, tlv}), true},
        {"header only", Bytes{2, 180, 0, 0}, true},
        {"version 0", join({Bytes{0, 180, 0, 0}, tlv}), false},
        {"version 3", join({Bytes{3, 180, 0, 0}, tlv}), false},
        {"short header", Bytes{2, 180, 0}, false},
        {"TLV length below 4", join({Bytes{2, 180, 0, 0}, Bytes{0, 1, 0, 3, 'x'}}), false},
        {"TLV past the end", join({Bytes{2, 180, 0, 0}, Bytes{0, 1, 0, 9, 'x'}}), false},
        {"partial TLV header at the end", join({Bytes{2, 180, 0, 0}, tlv, Bytes{0, 1}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usableCDPTLVs(c.payload).has_value(), c.usable);
    }
}

// The value is a four-octet count followed by entries of protocol type, protocol length, protocol,
// two-octet address length and address. Only a value too short for the count is an error; damage
// further on ends the walk and keeps the addresses read before it.
TEST(DecodeCDPAddresses, Table) {
    struct Case {
        const char* name;
        Bytes value;
        bool error;
        std::vector<std::string> want;
    };
    // Protocol type 1 with the single octet 0xcc stands for IPv4; the entry takes 9 octets.
    const Bytes nlpid = {1, 1, 0xcc, 0, 4, 10, 1, 1, 1};
    // IPv4 again, but under protocol type 2 with a protocol of three octets, so the address starts
    // two octets later than in the entry above.
    const Bytes snapV4 = {2, 3, 0xaa, 0xaa, 0x03, 0, 4, 10, 2, 2, 2};
    // Protocol type 2 with eight octets, the last two being the EtherType of IPv6, 0x86dd; the
    // address length is 16.
    const Bytes snapV6 =
        join({Bytes{2, 8, 0xaa, 0xaa, 3, 0, 0, 0, 0x86, 0xdd, 0, 16}, linkLocalIPv6});
    // An unknown protocol with a six-octet address. It can only be passed over by its own lengths:
    // 1 + 1 + 1 + 2 + 6 = 11 octets on, the next entry begins.
    const Bytes other = {1, 1, 0x81, 0, 6, 1, 2, 3, 4, 5, 6};
    const Bytes shortProto = {2, 2, 0xaa, 0xaa, 0, 4, 10, 9, 9, 9};  // type 2 with P < 3
    // The count is an upper limit and not a promise: 9 with two entries present gives both, and 1
    // with two entries gives the first. The last two rows fail at different points, one with a
    // protocol length of 200 in an eight-octet entry, the other with seven octets where an entry
    // needs at least eight.
    const Case cases[] = {
        {"three octets", Bytes{0, 0, 1}, true, {}},
        {"count 0", Bytes{0, 0, 0, 0}, false, {}},
        {"NLPID IPv4", join({Bytes{0, 0, 0, 1}, nlpid}), false, {"10.1.1.1"}},
        {"802.2 IPv4", join({Bytes{0, 0, 0, 1}, snapV4}), false, {"10.2.2.2"}},
        {"IPv6", join({Bytes{0, 0, 0, 1}, snapV6}), false, {"fe80::211:22ff:fe33:4455"}},
        {"other protocol passed over",
         join({Bytes{0, 0, 0, 2}, other, nlpid}),
         false,
         {"10.1.1.1"}},
        {"type 2 with a short protocol passed over",
         join({Bytes{0, 0, 0, 1}, shortProto}),
         false,
         {}},
        {"count larger than the entries",
         join({Bytes{0, 0, 0, 9}, nlpid, snapV4}),
         false,
         {"10.1.1.1", "10.2.2.2"}},
        {"count smaller than the entries",
         join({Bytes{0, 0, 0, 1}, nlpid, snapV4}),
         false,
         {"10.1.1.1"}},
        {"cut address stops the walk",
         join({Bytes{0, 0, 0, 2}, nlpid, Bytes(snapV4.begin(), snapV4.end() - 1)}),
         false,
         {"10.1.1.1"}},
        {"protocol longer than the rest",
         join({Bytes{0, 0, 0, 1}, Bytes{1, 200, 0, 0, 0, 0, 0, 0}}),
         false,
         {}},
        {"fewer than 8 octets left",
         join({Bytes{0, 0, 0, 1}, Bytes{1, 1, 0xcc, 0, 0, 0, 0}}),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = decodeCDPAddresses(c.value);
        // Has to stop the test on a mismatch, because the lines below read either the error or the
        // value, and only one of them is there.
        ASSERT_EQ(!got.ok(), c.error);
        if (!got.ok()) {
            EXPECT_EQ(got.error().text(), "address TLV too short");
            continue;
        }
        // Compared as text, which checks the order of the addresses and the compressed form of
        // IPv6 together.
        std::vector<std::string> texts;
        for (const kv::IPAddress& a : *got) {
            texts.push_back(a.toString());
        }
        EXPECT_EQ(texts, c.want);
    }
}

// The choice does not follow list order alone: the first IPv4 address wins even behind an IPv6
// one, an IPv6 address is taken when there is no IPv4, and an empty list gives an empty string.
TEST(ChooseCDPAddress, FirstIPv4ElseFirstOther) {
    EXPECT_EQ(chooseCDPAddress(std::vector<kv::IPAddress>{}), "");
    EXPECT_EQ(chooseCDPAddress(std::vector{ip(linkLocalIPv6), ip(ipv4a), ip(ipv4b)}), "10.1.1.1");
    EXPECT_EQ(chooseCDPAddress(std::vector{ip(linkLocalIPv6)}), "fe80::211:22ff:fe33:4455");
    // A mapped IPv4 address after an IPv6 one is still IPv4.
    const Bytes mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1};
    EXPECT_EQ(chooseCDPAddress(std::vector{ip(linkLocalIPv6), ip(mapped)}), "192.0.2.1");
}

// Starts from a default CDPData and lets the lambda set just the fields a row expects. As whole
// objects are compared, a field that was filled by mistake fails the row as well.
CDPData cdpWith(auto fill) {
    CDPData d;
    fill(d);
    return d;
}

// One set of TLVs with the expected result of each decoding; rows where both members are equal
// state that the two paths agree.
struct CDPCase {
    const char* name;
    Bytes tlvs;
    CDPData complete;  // collectCDPData
    CDPData raw;       // collectCDPDataFromRaw
};

// The rule behind most differing rows: a known TLV with a damaged value ends the complete
// decoding, which keeps what came before it, while the raw decoding passes over that TLV and reads
// on. The one-octet VoIP VLAN reply is the exception, as both paths pass over it. When a TLV is
// repeated, the later one counts.
TEST(CollectCDPData, BothDecodingsTable) {
    // Also placed behind damaged TLVs in several rows, where a native VLAN of 120 in the result
    // shows that decoding went on past the damage.
    const Bytes vlan120 = cdpTlv(cdptlv::NativeVLAN, Bytes{0, 120});
    const CDPCase cases[] = {
        {"device ID only is the system name", cdpTextTlv(cdptlv::DeviceID, "sw-1"),
         cdpWith([](CDPData& d) { d.SystemName = "sw-1"; }),
         cdpWith([](CDPData& d) { d.SystemName = "sw-1"; })},
        {"system name preferred to device ID",
         join({cdpTextTlv(cdptlv::SystemName, "sys"), cdpTextTlv(cdptlv::DeviceID, "dev")}),
         cdpWith([](CDPData& d) { d.SystemName = "sys"; }),
         cdpWith([](CDPData& d) { d.SystemName = "sys"; })},
        {"platform and version",
         join({cdpTextTlv(cdptlv::Platform, "P"), cdpTextTlv(cdptlv::SoftwareVersion, "V"),
               cdpTextTlv(cdptlv::PortID, "Gi0/1")}),
         cdpWith([](CDPData& d) {
             // The separator appears only when both parts are there; the next rows expect a plain
             // "P" and a plain "V".
             d.SystemDescription = "P - V";
             d.PortDescription = "Gi0/1";
         }),
         cdpWith([](CDPData& d) {
             d.SystemDescription = "P - V";
             d.PortDescription = "Gi0/1";
         })},
        {"platform only", cdpTextTlv(cdptlv::Platform, "P"),
         cdpWith([](CDPData& d) { d.SystemDescription = "P"; }),
         cdpWith([](CDPData& d) { d.SystemDescription = "P"; })},
        {"version only", cdpTextTlv(cdptlv::SoftwareVersion, "V"),
         cdpWith([](CDPData& d) { d.SystemDescription = "V"; }),
         cdpWith([](CDPData& d) { d.SystemDescription = "V"; })},
        {"native VLAN", vlan120, cdpWith([](CDPData& d) { d.PortVLANID = 120; }),
         cdpWith([](CDPData& d) { d.PortVLANID = 120; })},
        {"native VLAN 0", cdpTlv(cdptlv::NativeVLAN, Bytes{0, 0}), CDPData{}, CDPData{}},
        {"addresses and management addresses",
         join({cdpTlv(cdptlv::Addresses, cdpAddressList({ipv4a})),
               cdpTlv(cdptlv::ManagementAddresses, cdpAddressList({ipv4b}))}),
         cdpWith([](CDPData& d) { d.ManagementAddress = "10.2.2.2"; }),
         cdpWith([](CDPData& d) { d.ManagementAddress = "10.1.1.1"; })},
        {"addresses only", cdpTlv(cdptlv::Addresses, cdpAddressList({linkLocalIPv6, ipv4a})),
         cdpWith([](CDPData& d) { d.ManagementAddress = "10.1.1.1"; }),
         cdpWith([](CDPData& d) { d.ManagementAddress = "10.1.1.1"; })},
        {"IPv6 only prints compressed",
         cdpTlv(cdptlv::ManagementAddresses, cdpAddressList({linkLocalIPv6})),
         cdpWith([](CDPData& d) { d.ManagementAddress = "fe80::211:22ff:fe33:4455"; }),
         cdpWith([](CDPData& d) { d.ManagementAddress = "fe80::211:22ff:fe33:4455"; })},
        {"one-octet native VLAN ends the complete decoding",
         join({cdpTextTlv(cdptlv::DeviceID, "before"), cdpTlv(cdptlv::NativeVLAN, Bytes{7}),
               cdpTextTlv(cdptlv::PortID, "after")}),
         cdpWith([](CDPData& d) { d.SystemName = "before"; }), cdpWith([](CDPData& d) {
             d.SystemName = "before";
             d.PortDescription = "after";
         })},
        {"power value of exactly 8 octets",
         cdpTlv(cdptlv::PowerAvailable, cdpPowerValue(1, 2, {15400})), cdpWith([](CDPData& d) {
             // Two two-octet IDs and one four-octet value make 8 octets. The complete decoding
             // reports 15400 from them, the raw one nothing.
             d.PowerViaMDI = CDPPowerInfo{{15400}, {}, false, false};
         }),
         CDPData{}},
        {"power values",
         join({cdpTlv(cdptlv::PowerRequested, cdpPowerValue(1, 2, {15400, 7})),
               cdpTlv(cdptlv::PowerAvailable, cdpPowerValue(1, 2, {30000, 30000, 5}))}),
         cdpWith([](CDPData& d) {
             // The available values come first in CDPPowerInfo and the requested ones second, the
             // reverse of their order in this frame.
             d.PowerViaMDI = CDPPowerInfo{{30000, 30000, 5}, {15400, 7}};
         }),
         cdpWith([](CDPData& d) {
             // The raw decoding begins one value later in each list, so 30000, 30000, 5 becomes
             // 30000, 5 and 15400, 7 becomes 7.
             d.PowerViaMDI = CDPPowerInfo{{30000, 5}, {7}};
         })},
        {"spare pair bits", cdpTlv(cdptlv::SparePairPoE, Bytes{0x09}), cdpWith([](CDPData& d) {
             // 0x09 has bits 0 and 3 set, which gives both flags. The row with 0x06, bits 1 and 2,
             // leaves the defaults.
             d.PowerViaMDI = CDPPowerInfo{{}, {}, true, true};
         }),
         cdpWith([](CDPData& d) {
             d.PowerViaMDI = CDPPowerInfo{{}, {}, true, true};
         })},
        {"spare pair without the two bits", cdpTlv(cdptlv::SparePairPoE, Bytes{0x06}), CDPData{},
         CDPData{}},
        {"empty spare pair TLV ends the complete decoding",
         join({cdpTlv(cdptlv::SparePairPoE, Bytes{}), cdpTextTlv(cdptlv::DeviceID, "after")}),
         CDPData{}, cdpWith([](CDPData& d) { d.SystemName = "after"; })},
        {"unreadable address list ends the complete decoding",
         join({cdpTextTlv(cdptlv::PortID, "p"),
               cdpTlv(cdptlv::Addresses, Bytes{0, 0, 0, 1, 1, 1, 0xcc, 0, 4, 10}),
               cdpTextTlv(cdptlv::DeviceID, "after")}),
         cdpWith([](CDPData& d) { d.PortDescription = "p"; }), cdpWith([](CDPData& d) {
             // The list announces a four-octet address and carries one octet of it.
             // decodeCDPAddresses does not count such a cut entry as an error, yet the complete
             // decoding stops here and so misses the device ID behind it.
             d.PortDescription = "p";
             d.SystemName = "after";
         })},
        {"short addresses TLV ends the complete decoding",
         join({cdpTlv(cdptlv::ManagementAddresses, Bytes{0, 0}), vlan120}), CDPData{},
         cdpWith([](CDPData& d) { d.PortVLANID = 120; })},
        {"short capabilities TLV ends the complete decoding",
         join({cdpTlv(cdptlv::Capabilities, Bytes{0, 0, 1}), vlan120}), CDPData{},
         cdpWith([](CDPData& d) { d.PortVLANID = 120; })},
        {"short power TLV ends the complete decoding",
         join({cdpTlv(cdptlv::PowerRequested, Bytes{0, 1, 0}), vlan120}), CDPData{},
         cdpWith([](CDPData& d) { d.PortVLANID = 120; })},
        {"VoIP VLAN reply", join({cdpTlv(cdptlv::VoIPVLANReply, cdpVoIPVLANReply(110)), vlan120}),
         cdpWith([](CDPData& d) {
             d.VoiceVLAN = 110;
             d.PortVLANID = 120;
         }),
         cdpWith([](CDPData& d) {
             d.VoiceVLAN = 110;
             d.PortVLANID = 120;
         })},
        {"VoIP VLAN 0 is still a voice VLAN", cdpTlv(cdptlv::VoIPVLANReply, cdpVoIPVLANReply(0)),
         cdpWith([](CDPData& d) { d.VoiceVLAN = 0; }),
         cdpWith([](CDPData& d) { d.VoiceVLAN = 0; })},
        {"VoIP VLAN TLV of one octet is passed over, later TLVs stay",
         join({cdpTlv(cdptlv::VoIPVLANReply, Bytes{1}), cdpTextTlv(cdptlv::DeviceID, "after")}),
         cdpWith([](CDPData& d) { d.SystemName = "after"; }),
         cdpWith([](CDPData& d) { d.SystemName = "after"; })},
        {"a later VoIP VLAN reply replaces an earlier one",
         join({cdpTlv(cdptlv::VoIPVLANReply, cdpVoIPVLANReply(110)),
               cdpTlv(cdptlv::VoIPVLANReply, cdpVoIPVLANReply(210, 2))}),
         cdpWith([](CDPData& d) { d.VoiceVLAN = 210; }),
         cdpWith([](CDPData& d) { d.VoiceVLAN = 210; })},
        {"VoIP VLAN query is not a reply", cdpTlv(0x000f, cdpVoIPVLANReply(110)), CDPData{},
         CDPData{}},
        {"later text TLV replaces an earlier one",
         join({cdpTextTlv(cdptlv::PortID, "one"), cdpTextTlv(cdptlv::PortID, "two")}),
         cdpWith([](CDPData& d) { d.PortDescription = "two"; }),
         cdpWith([](CDPData& d) { d.PortDescription = "two"; })},
    };
    for (const CDPCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes payload = payloadOf(c.tlvs);
        const auto tlvs = usableCDPTLVs(payload);
        // The split succeeds in every row, because damage sits inside the TLV values while the
        // lengths that cdpTlv writes stay right. It must hold before tlvs is dereferenced below.
        ASSERT_TRUE(tlvs);
        EXPECT_EQ(collectCDPData(decodeCDPInfo(payload)), c.complete);
        EXPECT_EQ(collectCDPDataFromRaw(*tlvs), c.raw);
    }
}

}  // namespace
}  // namespace kv::discovery
