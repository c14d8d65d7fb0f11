/*
 * Feeds each TLV that a protocol's walker yields to the caller's visitor, and renders octets as
 * hexadecimal text.
 */
#include "discovery/raw_tlvs.h"

#include "discovery/cdp.h"
#include "discovery/lldp.h"

namespace kv::discovery {

void forEachLLDPTLV(std::span<const std::uint8_t> list, const RawTLVVisitor& visit) {
    LldpTlvWalker walker(list);
    LldpTlv tlv;
    while (walker.next(tlv)) {
        // The LLDP name depends on the value as well as the type, unlike the CDP name below.
        visit({tlv.type, lldpTLVName(tlv.type, tlv.value), tlv.value});
    }
}

void forEachCDPTLV(std::span<const std::uint8_t> list, const RawTLVVisitor& visit) {
    CdpTlvWalker walker(list);
    CdpTlv tlv;
    while (walker.next(tlv)) {
        visit({tlv.type, cdpTLVName(tlv.type), tlv.value});
    }
}

std::string hexOctets(std::span<const std::uint8_t> octets, std::string_view separator) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Reserves one separator more than needed: three octets with a blank reserve 9 characters and
    // use 8.
    out.reserve(octets.size() * (2 + separator.size()));
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.push_back(hex[octets[i] >> 4]);
        out.push_back(hex[octets[i] & 0x0f]);
    }
    return out;
}

}  // namespace kv::discovery
