/*
 * Reads the type field of one Ethernet frame, stepping over VLAN tags, and returns the bytes
 * behind the LLDP or CDP headers; a frame that is anything else, or too short, gives a default
 * result of kind None.
 */
#include "discovery/ethernet_frame.h"

#include "common/byte_reader.h"

namespace kv::discovery {

namespace {

constexpr std::uint16_t etherTypeLLDP = 0x88cc;
constexpr std::uint16_t etherTypeVLAN = 0x8100;
constexpr std::uint16_t etherTypeQinQ = 0x88a8;
constexpr std::uint16_t maxLength8023 = 1500;
constexpr int maxVlanTags = 2;

}  // namespace

DiscoveryPayload classifyEthernetFrame(std::span<const std::uint8_t> frame) {
    ByteReader r(frame);
    r.skip(12);  // destination and source addresses
    std::uint16_t type = r.u16be();
    for (int tags = 0; r.ok() && (type == etherTypeVLAN || type == etherTypeQinQ); ++tags) {
        // Two tags are stepped over; a third one rejects the frame.
        if (tags == maxVlanTags) {
            return {};
        }
        r.skip(2);  // priority, drop eligibility, VLAN identifier
        type = r.u16be();
    }
    if (!r.ok()) {
        return {};
    }
    if (type == etherTypeLLDP) {
        return {DiscoveryKind::LLDP, r.rest()};
    }
    if (type > maxLength8023) {
        return {};
    }
    // IEEE 802.3 length field: the LLC data is at most that long (padding follows).
    std::span<const std::uint8_t> llc = r.rest();
    // A length of 38 with 46 bytes left cuts off 8; a length beyond the data changes nothing.
    if (llc.size() > type) {
        llc = llc.first(type);
    }
    ByteReader l(llc);
    const std::uint8_t dsap = l.u8();
    const std::uint8_t ssap = l.u8();
    const std::uint8_t control = l.u8();
    const auto oui = l.bytes(3);
    const std::uint16_t protocol = l.u16be();
    // The ok test comes first, so the oui bytes indexed below are known to have been read.
    if (!l.ok() || dsap != 0xaa || ssap != 0xaa || control != 0x03) {
        return {};
    }
    if (oui[0] != 0x00 || oui[1] != 0x00 || oui[2] != 0x0c || protocol != 0x2000) {
        return {};
    }
    return {DiscoveryKind::CDP, l.rest()};
}

}  // namespace kv::discovery
