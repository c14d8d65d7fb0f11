/*
 * Builds the octets of LLDP, CDP and plain Ethernet frames, and captures that hold them, for the
 * discovery tests. The layers stack: put16, put32 and append write raw octets, the TLV builders
 * put type and length in front of a value, and lldpFrame and cdpFrame add the link headers.
 * buildLLDPFrame and buildCDPFrame assemble a whole frame from options. Contents are mostly taken
 * as given, which lets a test build damaged frames from the same parts. Finished frames go to a
 * pcapng file through writeCapture or into a pcap image in memory through classicPcap.
 */
#include "discovery/frame_builder.h"

#include <algorithm>
#include <cstring>

#include "discovery/pcapng_writer.h"

namespace kv::discovery::testframes {

namespace {

// Appends by resizing and copying: the element-wise insert paths of GCC 12 give false
// bounds warnings at -O3.
void append(Bytes& b, std::span<const std::uint8_t> more) {
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // octets.
    if (more.empty()) {
        return;
    }
    const std::size_t at = b.size();
    // May move the buffer, so more must not be a view into b itself.
    b.resize(at + more.size());
    std::memcpy(b.data() + at, more.data(), more.size());
}

// High octet first, as the protocols here send their numbers: 0x88cc becomes 88 cc.
void put16(Bytes& b, std::uint16_t v) {
    const std::uint8_t two[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    append(b, two);
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}

// Destination, then source. The type or length is left to the caller, so that a VLAN tag can still
// go in front of it.
Bytes ethernetHeader(const Mac& destination, const Mac& source) {
    Bytes b(destination.begin(), destination.end());
    b.insert(b.end(), source.begin(), source.end());
    return b;
}

// The ones'-complement checksum over 16-bit big-endian words (an odd last octet is
// taken as the high octet of a word).
std::uint16_t internetChecksum(std::span<const std::uint8_t> data) {
    std::uint32_t sum = 0;
    // Written as i + 1 < size because size - 1 would wrap around for empty data.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        sum += static_cast<std::uint32_t>((data[i] << 8) | data[i + 1]);
    }
    if (data.size() % 2 == 1) {
        sum += static_cast<std::uint32_t>(data.back() << 8);
    }
    // Adds the carries back in until none is left. One pass may not do: 0x1ffff folds to 0x10000
    // and only then to 1.
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

}  // namespace

Bytes textBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) {
        append(b, p);
    }
    return b;
}

// ---- LLDP ----

Bytes lldpTlv(std::uint8_t type, std::span<const std::uint8_t> value) {
    // The length field has 9 bits, so a longer value is cut to 511 octets and the length always
    // matches what follows.
    const std::size_t length = std::min<std::size_t>(value.size(), 511);
    Bytes b;
    // The type takes the upper 7 bits and the length the lower 9. Type 1 with two octets gives
    // 0x0202. Types above 127 do not fit and would lose their top bit.
    put16(b, static_cast<std::uint16_t>((type << 9) | length));
    append(b, value.first(length));
    return b;
}

Bytes lldpEnd() {
    return {0x00, 0x00};
}

// The subtype is the first octet of the value and counts in the length, so the ID "c" gives a
// value of two octets. lldpPortId works the same way.
Bytes lldpChassisId(std::uint8_t subtype, std::string_view id) {
    Bytes v{subtype};
    append(v, textBytes(id));
    return lldpTlv(1, v);
}

Bytes lldpPortId(std::uint8_t subtype, std::string_view id) {
    Bytes v{subtype};
    append(v, textBytes(id));
    return lldpTlv(2, v);
}

Bytes lldpTTL(std::uint16_t seconds) {
    Bytes v;
    put16(v, seconds);
    return lldpTlv(3, v);
}

Bytes lldpMgmtAddressValue(std::uint8_t subtype, std::span<const std::uint8_t> address,
                           std::span<const std::uint8_t> oid, std::uint8_t ifSubtype,
                           std::uint32_t ifNumber) {
    Bytes v;
    // This length covers the subtype as well as the address, so it is 5 for IPv4. It is a single
    // octet, which leaves room for addresses of up to 254 octets. The OID has a length octet of
    // its own further on.
    v.push_back(static_cast<std::uint8_t>(address.size() + 1));
    v.push_back(subtype);
    append(v, address);
    v.push_back(ifSubtype);
    put32(v, ifNumber);
    v.push_back(static_cast<std::uint8_t>(oid.size()));
    append(v, oid);
    return v;
}

Bytes lldpMgmtAddress(std::uint8_t subtype, std::span<const std::uint8_t> address,
                      std::span<const std::uint8_t> oid) {
    return lldpTlv(8, lldpMgmtAddressValue(subtype, address, oid));
}

Bytes lldpOrgTlv(std::array<std::uint8_t, 3> oui, std::uint8_t subtype,
                 std::span<const std::uint8_t> info) {
    // Organization and subtype use 4 of the 511 octets a value can have, which leaves 507 for
    // info.
    Bytes v(oui.begin(), oui.end());
    v.push_back(subtype);
    append(v, info);
    return lldpTlv(127, v);
}

Bytes lldpPortVlanId(std::uint16_t vlan) {
    Bytes info;
    put16(info, vlan);
    return lldpOrgTlv({0x00, 0x80, 0xc2}, 1, info);
}

Bytes lldpMacPhy(std::uint8_t autoNegBits, std::uint16_t capability, std::uint16_t mauType) {
    Bytes info{autoNegBits};
    put16(info, capability);
    put16(info, mauType);
    return lldpOrgTlv({0x00, 0x12, 0x0f}, 1, info);
}

Bytes lldpPowerViaMdi(std::uint8_t mdiBits, std::uint8_t pair, std::uint8_t powerClass,
                      bool extended, std::uint16_t requested, std::uint16_t allocated) {
    Bytes info{mdiBits, pair, powerClass};
    // The short form ends after three octets. The extended one adds a type, source and priority
    // octet and two power values, 8 octets in all.
    if (extended) {
        info.push_back(0x51);  // type 2 PSE, primary source, priority high
        put16(info, requested);
        put16(info, allocated);
    }
    return lldpOrgTlv({0x00, 0x12, 0x0f}, 2, info);
}

Bytes lldpNetworkPolicy(std::uint8_t applicationType, bool unknownPolicy, bool tagged,
                        std::uint16_t vlan, std::uint8_t priority, std::uint8_t dscp) {
    // Packs 24 bits: unknown flag in bit 23, tagged flag in bit 22, bit 21 zero, VLAN in bits 20
    // to 9, priority in 8 to 6, DSCP in 5 to 0. The masks keep a too large number out of its
    // neighbour's bits. Tagged VLAN 110 with priority 5 and DSCP 46 gives 0x40dd6e.
    const std::uint32_t bits = (std::uint32_t{unknownPolicy} << 23) |
                               (std::uint32_t{tagged} << 22) |
                               (std::uint32_t{vlan & 0x0fffu} << 9) |
                               (std::uint32_t{priority & 0x07u} << 6) | (dscp & 0x3fu);
    const Bytes info = {applicationType, static_cast<std::uint8_t>(bits >> 16),
                        static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    return lldpOrgTlv({0x00, 0x12, 0xbb}, 2, info);
}

Bytes lldpFrame(std::span<const std::uint8_t> tlvs, const Mac& source,
                std::optional<std::uint16_t> vlanTag) {
    Bytes b = ethernetHeader(lldpMulticast, source);
    // The tag stands between the source address and the EtherType, so it has to be written before
    // 0x88cc.
    if (vlanTag) {
        put16(b, 0x8100);
        put16(b, *vlanTag);
    }
    put16(b, 0x88cc);
    // Takes the TLVs as they are and adds neither an End TLV nor padding; a frame without an End
    // TLV is made by leaving it out of tlvs.
    append(b, tlvs);
    return b;
}

Bytes buildLLDPFrame(const LldpFrameOptions& o) {
    // Chassis ID, port ID and TTL must come first and in this order in an LLDP frame. The optional
    // TLVs follow, and those whose option is empty, zero or unset are left out.
    Bytes tlvs = join({lldpChassisId(4, o.chassisId), lldpPortId(5, o.portId), lldpTTL(o.ttl)});
    if (!o.portDescription.empty()) {
        append(tlvs, lldpTlv(4, textBytes(o.portDescription)));
    }
    if (!o.systemName.empty()) {
        append(tlvs, lldpTlv(5, textBytes(o.systemName)));
    }
    if (!o.systemDescription.empty()) {
        append(tlvs, lldpTlv(6, textBytes(o.systemDescription)));
    }
    append(tlvs, lldpTlv(7, Bytes{0x00, 0x14, 0x00, 0x04}));  // bridge, router; bridge on
    for (const LldpMgmt& m : o.managementAddresses) {
        append(tlvs, lldpMgmtAddress(m.subtype, m.address, textBytes(m.oid)));
    }
    if (o.portVlanId != 0) {
        append(tlvs, lldpPortVlanId(o.portVlanId));
    }
    if (o.macPhy) {
        append(tlvs, lldpMacPhy(o.macPhy->autoNegBits, o.macPhy->capability, o.macPhy->mauType));
    }
    if (o.power) {
        append(tlvs, lldpPowerViaMdi(o.power->mdiBits, o.power->pair, o.power->powerClass,
                                     o.power->extended, o.power->requested, o.power->allocated));
    }
    if (const auto& v = o.voicePolicy) {
        append(tlvs,
               lldpNetworkPolicy(1, v->unknownPolicy, v->tagged, v->vlan, v->priority, v->dscp));
    }
    // Closes the list, so it has to stay behind the last optional TLV.
    append(tlvs, lldpEnd());
    return lldpFrame(tlvs, o.source, o.vlanTag);
}

// ---- CDP ----

Bytes cdpTlv(std::uint16_t type, std::span<const std::uint8_t> value) {
    Bytes b;
    put16(b, type);
    // Unlike in LLDP, the length includes the four header octets: a two-octet value is sent with
    // length 6. Values up to 65531 octets fit the field.
    put16(b, static_cast<std::uint16_t>(std::min<std::size_t>(value.size() + 4, 0xffff)));
    append(b, value);
    return b;
}

Bytes cdpTextTlv(std::uint16_t type, std::string_view text) {
    return cdpTlv(type, textBytes(text));
}

Bytes cdpAddressList(const std::vector<Bytes>& addresses) {
    Bytes v;
    put32(v, static_cast<std::uint32_t>(addresses.size()));
    for (const Bytes& a : addresses) {
        // The size alone picks the encoding: 16 octets are sent as IPv6 in an entry of 28 octets,
        // and any other size under the IPv4 protocol, which makes 9 octets for an address of four.
        if (a.size() == 16) {
            v.push_back(2);  // IEEE 802.2
            v.push_back(8);
            append(v, Bytes{0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00, 0x86, 0xdd});
        } else {
            v.push_back(1);  // NLPID
            v.push_back(1);
            v.push_back(0xcc);
        }
        put16(v, static_cast<std::uint16_t>(a.size()));
        append(v, a);
    }
    return v;
}

// The two IDs fill the first four octets and each value takes four more. IDs 1 and 2 with 15400
// give 00 01 00 02 00 00 3c 28.
Bytes cdpPowerValue(std::uint16_t requestId, std::uint16_t managementId,
                    const std::vector<std::uint32_t>& milliwatts) {
    Bytes v;
    put16(v, requestId);
    put16(v, managementId);
    for (std::uint32_t mw : milliwatts) {
        put32(v, mw);
    }
    return v;
}

Bytes cdpVoIPVLANReply(std::uint16_t vlan, std::uint8_t appliance) {
    Bytes v{appliance};
    put16(v, vlan);
    return v;
}

Bytes cdpFrame(std::span<const std::uint8_t> tlvs, std::uint8_t version, const Mac& source) {
    // The checksum field must be zero while the sum is taken over header and TLVs; the result is
    // written into it afterwards. Without TLVs, version 2 sums to 0x02b4 and the field becomes
    // 0xfd4b.
    Bytes pdu{version, 180, 0x00, 0x00};
    append(pdu, tlvs);
    const std::uint16_t sum = internetChecksum(pdu);
    pdu[2] = static_cast<std::uint8_t>(sum >> 8);
    pdu[3] = static_cast<std::uint8_t>(sum);

    Bytes b = ethernetHeader(cdpMulticast, source);
    // Counts the 8 octets of LLC and SNAP and the PDU, but not the padding, so a receiver can tell
    // where the TLVs end. A PDU of 10 octets gives 18, and the frame of 32 octets is then padded
    // to 60.
    put16(b, static_cast<std::uint16_t>(pdu.size() + 8));
    append(b, Bytes{0xaa, 0xaa, 0x03, 0x00, 0x00, 0x0c, 0x20, 0x00});
    append(b, pdu);
    while (b.size() < 60) {
        b.push_back(0);  // Ethernet padding, outside the 802.3 length
    }
    return b;
}

// Options that are empty, zero or unset leave their TLV out, while capabilities and duplex are
// sent in any case. The TLVs go out in rising order of type.
Bytes buildCDPFrame(const CdpFrameOptions& o) {
    Bytes tlvs;
    if (!o.deviceId.empty()) {
        append(tlvs, cdpTextTlv(0x0001, o.deviceId));
    }
    if (!o.addresses.empty()) {
        append(tlvs, cdpTlv(0x0002, cdpAddressList(o.addresses)));
    }
    if (!o.portId.empty()) {
        append(tlvs, cdpTextTlv(0x0003, o.portId));
    }
    append(tlvs, cdpTlv(0x0004, Bytes{0x00, 0x00, 0x00, 0x28}));  // switch, IGMP
    if (!o.softwareVersion.empty()) {
        append(tlvs, cdpTextTlv(0x0005, o.softwareVersion));
    }
    if (!o.platform.empty()) {
        append(tlvs, cdpTextTlv(0x0006, o.platform));
    }
    if (o.nativeVlan != 0) {
        Bytes v;
        put16(v, o.nativeVlan);
        append(tlvs, cdpTlv(0x000a, v));
    }
    append(tlvs, cdpTlv(0x000b, Bytes{0x01}));  // full duplex
    // An optional, so VLAN 0 can be sent as a voice VLAN, whereas a native VLAN of 0 means no TLV.
    if (o.voiceVlan) {
        append(tlvs, cdpTlv(0x000e, cdpVoIPVLANReply(*o.voiceVlan)));
    }
    if (!o.systemName.empty()) {
        append(tlvs, cdpTextTlv(0x0014, o.systemName));
    }
    if (!o.managementAddresses.empty()) {
        append(tlvs, cdpTlv(0x0016, cdpAddressList(o.managementAddresses)));
    }
    if (!o.powerRequested.empty()) {
        append(tlvs, cdpTlv(0x0019, cdpPowerValue(1, 0, o.powerRequested)));
    }
    if (!o.powerAvailable.empty()) {
        append(tlvs, cdpTlv(0x001a, cdpPowerValue(1, 1, o.powerAvailable)));
    }
    if (o.sparePair) {
        append(tlvs, cdpTlv(0x001f, Bytes{*o.sparePair}));
    }
    return cdpFrame(tlvs, o.version, o.source);
}

Bytes plainFrame(std::size_t length, std::uint32_t seed) {
    Bytes b = ethernetHeader({0x00, 0x1b, 0x21, 0x0a, 0x0b, 0x0c}, defaultSource);
    put16(b, 0x0800);
    // The filling depends on the seed alone, so equal arguments give equal frames. Unsigned
    // arithmetic wraps around by definition.
    std::uint32_t x = seed * 2654435761u + 1;
    while (b.size() < length) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        b.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    // The header stays whole: a length of 5 still gives 14 octets.
    b.resize(std::max<std::size_t>(length, 14));
    return b;
}

kv::Status writeCapture(const std::string& path, const std::vector<Bytes>& frames) {
    auto writer = PcapngWriter::create(path);
    if (!writer.ok()) {
        return writer.error();
    }
    // Nanoseconds, at the same starting second as in classicPcap; each frame is stamped one second
    // after the one before it.
    std::uint64_t ts = 1'765'800'000'000'000'000ull;
    for (const Bytes& f : frames) {
        if (auto s = writer->writePacket(ts, f, static_cast<std::uint32_t>(f.size())); !s.ok()) {
            return s;
        }
        ts += 1'000'000'000ull;
    }
    // The status of close is passed on, so a failure that only shows while finishing the file is
    // not lost.
    return writer->close();
}

Bytes classicPcap(const std::vector<Bytes>& frames, const PcapVariant& variant) {
    Bytes b;
    // Writes in the byte order of the variant. 262144 is 0x00040000 and becomes 00 04 00 00 in
    // big-endian and 00 00 04 00 in little-endian order.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = variant.bigEndian ? 24 - 8 * i : 8 * i;
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    const auto u16 = [&](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) {
            const int shift = variant.bigEndian ? 8 - 8 * i : 8 * i;
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    // Goes through the same u32 as the other fields, so the order of its octets tells a reader the
    // byte order, and its value tells whether fractions are nanoseconds or microseconds.
    u32(variant.nanoseconds ? 0xa1b23c4d : 0xa1b2c3d4);
    u16(2);
    u16(4);
    u32(0);  // time zone
    u32(0);  // accuracy
    u32(262144);
    u32(variant.linkType);
    std::uint32_t seconds = 1'765'800'000;
    for (const Bytes& f : frames) {
        u32(seconds++);
        // The same instant in both units, apart from the digits below a microsecond.
        u32(variant.nanoseconds ? 123'456'789 : 123'456);
        // Captured length and original length are equal, as no frame is cut. The frame octets that
        // follow are copied unswapped in both byte orders.
        u32(static_cast<std::uint32_t>(f.size()));
        u32(static_cast<std::uint32_t>(f.size()));
        append(b, f);
    }
    return b;
}

}  // namespace kv::discovery::testframes
