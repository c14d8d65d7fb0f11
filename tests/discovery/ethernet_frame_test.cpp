/*
 * Checks how a frame is sorted into LLDP, CDP or neither, and how long the payload cut out of it
 * is. One good frame of each protocol is built, and copies with single octets changed or VLAN tags
 * inserted show which parts of the header decide.
 */
#include "discovery/ethernet_frame.h"

#include <gtest/gtest.h>

#include "discovery/frame_builder.h"

namespace kv::discovery {
namespace {

using namespace testframes;

TEST(ClassifyEthernetFrame, Table) {
    const Bytes tlvs = join({lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1), lldpEnd()});
    const Bytes cdp = cdpFrame(cdpTextTlv(1, "sw"));
    // In an untagged CDP frame the LLC octets stand at 14 to 16, the organization at 17 to 19 and
    // the protocol at 20 and 21; each copy breaks one of these.
    Bytes cdpWrongOui = cdp;
    cdpWrongOui[19] = 0x0d;
    Bytes cdpWrongPid = cdp;
    cdpWrongPid[21] = 0x01;
    Bytes cdpNotSnap = cdp;
    cdpNotSnap[14] = 0x42;
    Bytes doubleTagged = lldpFrame(tlvs, defaultSource, 10);
    // Offset 12 lies right behind the two MAC addresses, so the inserted tag becomes the outer
    // one.
    doubleTagged.insert(doubleTagged.begin() + 12, {0x88, 0xa8, 0x00, 0x05});
    Bytes tripleTagged = doubleTagged;
    tripleTagged.insert(tripleTagged.begin() + 12, {0x81, 0x00, 0x00, 0x05});
    struct Case {
        const char* name;
        Bytes frame;
        DiscoveryKind kind;
        std::size_t payloadSize;
    };
    // The CDP payload is 4 octets of header, 4 of TLV header and 2 of text, although the frame is
    // padded to 60.
    const Case cases[] = {
        {"LLDP", lldpFrame(tlvs), DiscoveryKind::LLDP, tlvs.size()},
        {"LLDP behind a VLAN tag", lldpFrame(tlvs, defaultSource, 100), DiscoveryKind::LLDP,
         tlvs.size()},
        {"LLDP behind two tags", doubleTagged, DiscoveryKind::LLDP, tlvs.size()},
        {"three tags are not followed", tripleTagged, DiscoveryKind::None, 0},
        // The 802.3 length cuts off the Ethernet padding.
        {"CDP", cdp, DiscoveryKind::CDP, 4 + 4 + 2},
        {"CDP with another organization", cdpWrongOui, DiscoveryKind::None, 0},
        {"CDP with another protocol", cdpWrongPid, DiscoveryKind::None, 0},
        {"not SNAP", cdpNotSnap, DiscoveryKind::None, 0},
        {"IPv4", plainFrame(100), DiscoveryKind::None, 0},
        {"too short for a header", Bytes(13, 0), DiscoveryKind::None, 0},
        {"tag without type", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x81, 0x00, 0, 1},
         DiscoveryKind::None, 0},
        {"SNAP header cut", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 5, 0xaa, 0xaa, 3, 0, 0},
         DiscoveryKind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiscoveryPayload p = classifyEthernetFrame(c.frame);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.payload.size(), c.payloadSize);
    }
}

}  // namespace
}  // namespace kv::discovery
