#pragma once
// Recognises the discovery frames inside an Ethernet frame: LLDP (EtherType 0x88CC)
// and CDP (IEEE 802.2 SNAP, organization 00-00-0C, protocol 0x2000), also behind
// IEEE 802.1Q / 802.1ad tags.

#include <cstdint>
#include <span>

namespace kv::discovery {

enum class DiscoveryKind { None, LLDP, CDP };

struct DiscoveryPayload {
    DiscoveryKind kind = DiscoveryKind::None;
    // LLDP: the LLDPDU (TLV list). CDP: the CDP header and TLVs.
    std::span<const std::uint8_t> payload;
};

DiscoveryPayload classifyEthernetFrame(std::span<const std::uint8_t> frame);

}  // namespace kv::discovery
