/*
 * Checks LLDP TLV lists and decodes them into the values of the report. LldpTlvWalker does the
 * stepping for usableLLDPDU, which judges a list and trims it, for decodeLLDPInfo, which gathers
 * the standard values and sets the organization TLVs aside, and for preferredMgmtAddress, which
 * walks the raw list again to choose an address. collectLLDPData joins these results and decodes
 * the TLVs set aside, by organization and subtype. Once a list is being decoded, damage does not
 * discard it: decoding stops at the bad TLV and keeps what was found before it.
 */
#include "discovery/lldp.h"

#include <algorithm>

#include "common/byte_reader.h"
#include "common/ip_address.h"

namespace kv::discovery {

namespace {

constexpr std::uint8_t mgmtSubtypeIPv4 = 1;
constexpr std::uint8_t mgmtSubtypeIPv6 = 2;
// The smallest value: address length, address subtype, one address byte, interface subtype, four
// bytes of interface number and the OID length, 1 + 1 + 1 + 1 + 4 + 1 = 9.
constexpr std::size_t mgmtMinValue = 9;
constexpr std::uint8_t ieee8021PortVlanId = 1;
constexpr std::uint8_t ieee8021ProtocolVlanId = 2;
constexpr std::uint8_t ieee8021VlanName = 3;
constexpr std::uint8_t ieee8021ProtocolIdentity = 4;
constexpr std::uint8_t ieee8021LinkAggregation = 7;
constexpr std::uint8_t ieee8023MacPhy = 1;
constexpr std::uint8_t ieee8023PowerViaMdi = 2;
constexpr std::uint8_t ieee8023LinkAggregation = 3;
constexpr std::uint8_t ieee8023MaxFrameSize = 4;
constexpr std::uint8_t medNetworkPolicy = 2;
constexpr std::uint8_t medApplicationVoice = 1;
constexpr std::size_t medNetworkPolicyLength = 4;

std::string copyText(std::span<const std::uint8_t> b) {
    return std::string(asText(b));
}

// The Management Address TLV as the LLDP decoding itself reads it: a value shorter
// than its own length fields say is an error (nothing).
std::optional<MgmtAddress> decodeMgmtAddressStrict(std::span<const std::uint8_t> v) {
    if (v.size() < mgmtMinValue) {
        return std::nullopt;
    }
    const std::size_t l = v[0];
    // The length l counts the subtype byte and the address, so the OID length stands at l + 6 and
    // the fixed part takes l + 7 bytes. For IPv4 l is 5: the address is in bytes 2 to 5, the
    // interface fields in 6 to 10 and the OID length in byte 11. An l of 1 passes and gives an
    // empty address.
    if (l < 1 || v.size() < l + 7) {
        return std::nullopt;
    }
    const std::size_t m = v[l + 6];
    if (v.size() < l + 7 + m) {
        return std::nullopt;
    }
    MgmtAddress a;
    a.subtype = v[1];
    a.address.assign(v.begin() + 2, v.begin() + 1 + static_cast<std::ptrdiff_t>(l));
    ByteReader r(v.subspan(l + 1));
    a.interfaceSubtype = r.u8();
    a.interfaceNumber = r.u32be();
    // Steps over the OID length, already read as m.
    r.skip(1);
    a.oid = copyText(r.bytes(m));
    return a;
}

// The Port VLAN ID of the IEEE 802.1 TLVs (0 when none); decoding stops at the first
// TLV that is too short for its subtype.
std::uint16_t decodeIEEE8021PortVlan(const std::vector<LldpOrgTlv>& orgTlvs) {
    std::uint16_t pvid = 0;
    for (const LldpOrgTlv& t : orgTlvs) {
        if (t.oui != ouiIEEE8021) {
            continue;
        }
        ByteReader r(t.info);
        switch (t.subtype) {
            case ieee8021PortVlanId: {
                // Read into a local first, so that a truncated TLV cannot overwrite the ID of an
                // earlier one. Of several complete ones the last counts.
                const std::uint16_t v = r.u16be();
                if (!r.ok()) {
                    return pvid;
                }
                pvid = v;
                break;
            }
            case ieee8021ProtocolVlanId:
                // Nothing is kept from this subtype or the ones below; they are stepped through
                // only to find out whether they are long enough, since a short one ends the
                // decoding.
                r.skip(3);
                break;
            case ieee8021VlanName: {
                r.skip(2);
                const std::uint8_t len = r.u8();
                r.skip(len);
                break;
            }
            case ieee8021ProtocolIdentity: {
                const std::uint8_t len = r.u8();
                r.skip(len);
                break;
            }
            case ieee8021LinkAggregation:
                r.skip(5);
                break;
            default:
                break;
        }
        if (!r.ok()) {
            return pvid;
        }
    }
    return pvid;
}

// A member stays empty until a complete TLV of its subtype is seen, and a later complete one
// replaces it.
struct IEEE8023Values {
    std::optional<MACPHYInfo> macPhy;
    std::optional<PowerInfo> power;
};

// MAC/PHY and Power via MDI of the IEEE 802.3 TLVs; decoding stops at the first TLV
// that is too short for its subtype.
IEEE8023Values decodeIEEE8023(const std::vector<LldpOrgTlv>& orgTlvs) {
    IEEE8023Values out;
    for (const LldpOrgTlv& t : orgTlvs) {
        if (t.oui != ouiIEEE8023) {
            continue;
        }
        ByteReader r(t.info);
        switch (t.subtype) {
            case ieee8023MacPhy: {
                const std::uint8_t bits = r.u8();
                const std::uint16_t capability = r.u16be();
                const std::uint16_t mau = r.u16be();
                if (!r.ok()) {
                    // Leaves with the values of the earlier TLVs; the incomplete one adds nothing.
                    return out;
                }
                MACPHYInfo m;
                // Bit 0 is support and bit 1 the current state, so 0x03 means supported and
                // enabled.
                m.AutoNegSupported = (bits & 0x01) != 0;
                m.AutoNegEnabled = (bits & 0x02) != 0;
                m.AutoNegCapability = capability;
                m.MAUType = mau;
                out.macPhy = m;
                break;
            }
            case ieee8023PowerViaMdi: {
                const std::uint8_t bits = r.u8();
                r.skip(1);  // PSE power pair
                const std::uint8_t powerClass = r.u8();
                if (!r.ok()) {
                    return out;
                }
                PowerInfo p;
                p.PortClassPSE = (bits & 0x01) != 0;
                p.PSESupported = (bits & 0x02) != 0;
                p.PSEEnabled = (bits & 0x04) != 0;
                p.PSEClass = powerClass;
                // The power values are an optional extension: a TLV of three bytes is complete
                // without them, one of eight has them. They are in tenths of a watt, so the bytes
                // 00 82 are 130, or 13.0 W. With one to four extra bytes the extension is ignored
                // and the rest is kept.
                if (r.remaining() >= 5) {
                    r.skip(1);  // type, source, priority
                    p.RequestedW = r.u16be();
                    p.AllocatedW = r.u16be();
                }
                out.power = p;
                break;
            }
            case ieee8023LinkAggregation:
                r.skip(5);
                break;
            case ieee8023MaxFrameSize:
                r.skip(2);
                break;
            default:
                break;
        }
        if (!r.ok()) {
            return out;
        }
    }
    return out;
}

}  // namespace

// Returns false both at the end of the list and at a TLV that runs past it; failed_ records the
// second case and keeps later calls from trying again. The position moves only after a whole TLV
// was read, and tlv is left unchanged when the result is false.
bool LldpTlvWalker::next(LldpTlv& tlv) {
    if (failed_ || pos_ == list_.size()) {
        return false;
    }
    ByteReader r(list_.subspan(pos_));
    const std::uint16_t header = r.u16be();
    // The header packs a 7-bit type above a 9-bit length: 0x0207 is type 1 with 7 bytes of value.
    const std::size_t length = header & 0x01ff;
    const auto value = r.bytes(length);
    if (!r.ok()) {
        failed_ = true;
        return false;
    }
    tlv.type = static_cast<std::uint8_t>(header >> 9);
    tlv.value = value;
    // The reader began at pos_, so its position is the size of header and value together, 2 + 7 =
    // 9 in that example.
    pos_ += r.position();
    return true;
}

// Accepts a list only if it reaches an End TLV and has a chassis ID and a port ID on the way. Any
// TLV that is cut off before End makes the whole list unusable, as the walk then stops with end
// still false.
std::optional<std::span<const std::uint8_t>> usableLLDPDU(std::span<const std::uint8_t> lldpdu) {
    std::size_t count = 0;
    std::size_t consumed = 0;
    bool chassis = false;
    bool port = false;
    bool end = false;
    LldpTlvWalker walker(lldpdu);
    LldpTlv tlv;
    while (!end && walker.next(tlv)) {
        ++count;
        // The end of this TLV as an offset into the list, which works because tlv.value points
        // into lldpdu. A first TLV with 7 bytes of value starts its value at 2 and ends at 9.
        consumed = static_cast<std::size_t>(tlv.value.data() - lldpdu.data()) + tlv.value.size();
        switch (tlv.type) {
            case lldptlv::End:
                end = true;
                break;
            case lldptlv::ChassisID:
            case lldptlv::PortID:
                // An ID needs its subtype byte and at least one byte after it, and subtype 0 is
                // refused.
                if (tlv.value.size() < 2 || tlv.value[0] == 0) {
                    return std::nullopt;
                }
                (tlv.type == lldptlv::ChassisID ? chassis : port) = true;
                break;
            case lldptlv::TTL:
                if (tlv.value.size() < 2) {
                    return std::nullopt;
                }
                break;
            default:
                break;
        }
    }
    // The count includes the End TLV, so chassis ID, port ID and End alone make 3 and are not
    // enough.
    if (!end || count <= 3 || !chassis || !port) {
        return std::nullopt;
    }
    // Drops whatever follows the End TLV, such as the padding of a short Ethernet frame.
    return lldpdu.first(consumed);
}

// Does not ask for an End TLV or for the mandatory ones; that is the job of usableLLDPDU. When a
// standard TLV is repeated the last one wins, while organization TLVs are all collected in their
// order.
LldpInfo decodeLLDPInfo(std::span<const std::uint8_t> tlvs) {
    LldpInfo info;
    LldpTlvWalker walker(tlvs);
    LldpTlv tlv;
    while (walker.next(tlv)) {
        ByteReader r(tlv.value);
        switch (tlv.type) {
            case lldptlv::End:
                return info;
            case lldptlv::ChassisID:
                info.chassisSubtype = r.u8();
                info.chassisId = r.rest();
                break;
            case lldptlv::PortID:
                info.portSubtype = r.u8();
                info.portId = r.rest();
                break;
            case lldptlv::TTL:
                info.ttl = r.u16be();
                break;
            case lldptlv::PortDescription:
                info.portDescription = asText(tlv.value);
                break;
            case lldptlv::SystemName:
                info.systemName = asText(tlv.value);
                break;
            case lldptlv::SystemDescription:
                info.systemDescription = asText(tlv.value);
                break;
            case lldptlv::SystemCapabilities: {
                const std::uint16_t system = r.u16be();
                const std::uint16_t enabled = r.u16be();
                // Both words are read before either is stored, so a short TLV cannot leave half of
                // the pair behind.
                if (!r.ok()) {
                    return info;
                }
                info.systemCapabilities = system;
                info.enabledCapabilities = enabled;
                break;
            }
            case lldptlv::ManagementAddress: {
                auto m = decodeMgmtAddressStrict(tlv.value);
                // A malformed address ends the whole decoding, so TLVs after it, including the
                // organization ones, do not get into info. preferredMgmtAddress is more tolerant
                // and merely skips such a TLV.
                if (!m) {
                    return info;
                }
                info.mgmtAddress = std::move(*m);
                break;
            }
            case lldptlv::OrgSpecific: {
                const auto oui = r.bytes(3);
                const std::uint8_t subtype = r.u8();
                if (!r.ok()) {
                    return info;
                }
                // Only the OUI and the subtype are split off here; the content waits for the
                // decoders that collectLLDPData calls.
                info.orgTlvs.push_back({{oui[0], oui[1], oui[2]}, subtype, r.rest()});
                break;
            }
            default:
                break;
        }
    }
    return info;
}

// The tolerant counterpart of decodeMgmtAddressStrict: an OID length that runs past the value
// costs only the OID and the address is kept. In return it insists on at least one address byte,
// hence an l of 2 or more.
std::optional<MgmtAddress> decodeMgmtAddressTLV(std::span<const std::uint8_t> data) {
    if (data.size() < mgmtMinValue) {
        return std::nullopt;
    }
    const std::size_t l = data[0];
    if (l < 2 || data.size() < l + 7) {
        return std::nullopt;
    }
    MgmtAddress a;
    a.subtype = data[1];
    a.address.assign(data.begin() + 2, data.begin() + 1 + static_cast<std::ptrdiff_t>(l));
    ByteReader r(data.subspan(l + 1));
    a.interfaceSubtype = r.u8();
    a.interfaceNumber = r.u32be();
    const std::size_t m = r.u8();
    if (m != 0 && data.size() >= l + 7 + m) {
        a.oid = copyText(r.bytes(m));
    }
    return a;
}

// Prefers IPv4, then IPv6, then any other kind, whatever their order in the frame. The address in
// info is the fallback when there is no raw list or no usable address in it; failing that too, the
// result has an empty address.
MgmtAddress preferredMgmtAddress(std::optional<std::span<const std::uint8_t>> rawLLDP,
                                 const LldpInfo& info) {
    if (rawLLDP) {
        std::optional<MgmtAddress> v4;
        std::optional<MgmtAddress> v6;
        std::optional<MgmtAddress> other;
        LldpTlvWalker walker(*rawLLDP);
        LldpTlv tlv;
        while (walker.next(tlv)) {
            if (tlv.type != lldptlv::ManagementAddress || tlv.value.size() <= 8) {
                continue;
            }
            auto m = decodeMgmtAddressTLV(tlv.value);
            if (!m) {
                continue;
            }
            auto& slot = m->subtype == mgmtSubtypeIPv4   ? v4
                         : m->subtype == mgmtSubtypeIPv6 ? v6
                                                         : other;
            // The first address of each kind is kept, while decodeLLDPInfo keeps the last one of
            // all.
            if (!slot) {
                slot = std::move(m);
            }
        }
        for (auto* found : {&v4, &v6, &other}) {
            if (*found) {
                return std::move(**found);
            }
        }
    }
    return info.mgmtAddress.value_or(MgmtAddress{});
}

LLDPData collectLLDPData(const LldpInfo& info,
                         std::optional<std::span<const std::uint8_t>> rawLLDP) {
    LLDPData d;
    d.SystemName = std::string(info.systemName);
    d.SystemDescription = std::string(info.systemDescription);
    d.PortDescription = std::string(info.portDescription);

    const std::uint16_t pvid = decodeIEEE8021PortVlan(info.orgTlvs);
    // Zero stands for no ID found, as decodeIEEE8021PortVlan returns it in that case.
    if (pvid != 0) {
        d.PortVLANID = pvid;
    }

    const MgmtAddress m = preferredMgmtAddress(rawLLDP, info);
    if (!m.address.empty()) {
        // IPv4 in dotted decimal; IPv6 written out in full, every group with four digits.
        const std::span<const std::uint8_t> octets(m.address);
        // The subtype and the length come from the frame independently, so the size is tested
        // before the octets are taken; extra octets are ignored. An address of another kind, or
        // one too short, gives no text, but its OID is still reported below.
        if (m.subtype == mgmtSubtypeIPv4 && octets.size() >= 4) {
            d.ManagementAddress = IPAddress::fromBytes(octets.first(4)).toString();
        } else if (m.subtype == mgmtSubtypeIPv6 && octets.size() >= 16) {
            d.ManagementAddress = IPAddress::fromBytes(octets.first(16)).fullText();
        }
        if (!m.oid.empty()) {
            d.MgmtOID = m.oid;
        }
    }

    const IEEE8023Values dot3 = decodeIEEE8023(info.orgTlvs);
    // A status with no MAU type and neither flag set is treated as absent, even if it has
    // capability bits.
    if (dot3.macPhy && (dot3.macPhy->MAUType != 0 || dot3.macPhy->AutoNegSupported ||
                        dot3.macPhy->AutoNegEnabled)) {
        d.MACPHYStatus = dot3.macPhy;
    }
    // The port class and the two power values do not count here: a TLV with nothing else set is
    // left out of the report.
    if (dot3.power &&
        (dot3.power->PSESupported || dot3.power->PSEEnabled || dot3.power->PSEClass != 0)) {
        d.PowerViaMDI = dot3.power;
    }
    d.VoiceVLAN = decodeVoicePolicy(info.orgTlvs);
    return d;
}

// A device can send one network policy per application; the first complete one for voice is
// returned, and all others are passed over.
std::optional<VoicePolicyInfo> decodeVoicePolicy(const std::vector<LldpOrgTlv>& orgTlvs) {
    for (const LldpOrgTlv& t : orgTlvs) {
        if (t.oui != ouiLLDPMED || t.subtype != medNetworkPolicy ||
            t.info.size() < medNetworkPolicyLength || t.info[0] != medApplicationVoice) {
            continue;
        }
        // After the application type: unknown policy (1 bit), tagged (1), reserved (1),
        // VLAN ID (12), L2 priority (3), DSCP (6).
        const std::uint32_t bits = (std::uint32_t{t.info[1]} << 16) |
                                   (std::uint32_t{t.info[2]} << 8) | std::uint32_t{t.info[3]};
        // For the bytes 40 f1 6e bits is 0x40f16e, which gives tagged, VLAN 120, priority 5 and
        // DSCP 46.
        VoicePolicyInfo v;
        v.UnknownPolicy = (bits >> 23 & 1) != 0;
        // The remaining bits have no meaning under an unknown policy, so the members keep their
        // defaults.
        if (!v.UnknownPolicy) {
            v.Tagged = (bits >> 22 & 1) != 0;
            v.VLANID = static_cast<std::uint16_t>(bits >> 9 & 0x0fff);
            v.Priority = static_cast<std::uint8_t>(bits >> 6 & 0x07);
            v.DSCP = static_cast<std::uint8_t>(bits & 0x3f);
        }
        return v;
    }
    return std::nullopt;
}

// Gives an empty name for a type it does not know. Organization TLVs always get a name, the
// general one if nothing closer fits.
std::string_view lldpTLVName(std::uint8_t type, std::span<const std::uint8_t> value) {
    switch (type) {
        case lldptlv::End:
            return "End of LLDPDU";
        case lldptlv::ChassisID:
            return "Chassis ID";
        case lldptlv::PortID:
            return "Port ID";
        case lldptlv::TTL:
            return "Time To Live";
        case lldptlv::PortDescription:
            return "Port Description";
        case lldptlv::SystemName:
            return "System Name";
        case lldptlv::SystemDescription:
            return "System Description";
        case lldptlv::SystemCapabilities:
            return "System Capabilities";
        case lldptlv::ManagementAddress:
            return "Management Address";
        case lldptlv::OrgSpecific:
            break;
        default:
            return {};
    }
    // Subtype numbers are assigned by each organization for itself, so a name is found only by OUI
    // and subtype together: subtype 1 occurs three times in the table.
    struct OrgName {
        std::array<std::uint8_t, 3> oui;
        std::uint8_t subtype;
        std::string_view name;
    };
    static constexpr OrgName orgNames[] = {
        {ouiIEEE8021, 1, "IEEE 802.1 Port VLAN ID"},
        {ouiIEEE8021, 2, "IEEE 802.1 Port And Protocol VLAN ID"},
        {ouiIEEE8021, 3, "IEEE 802.1 VLAN Name"},
        {ouiIEEE8021, 4, "IEEE 802.1 Protocol Identity"},
        {ouiIEEE8021, 7, "IEEE 802.1 Link Aggregation"},
        {ouiIEEE8023, 1, "IEEE 802.3 MAC/PHY Configuration/Status"},
        {ouiIEEE8023, 2, "IEEE 802.3 Power via MDI"},
        {ouiIEEE8023, 3, "IEEE 802.3 Link Aggregation"},
        {ouiIEEE8023, 4, "IEEE 802.3 Maximum Frame Size"},
        {ouiLLDPMED, 1, "LLDP-MED Capabilities"},
        {ouiLLDPMED, 2, "LLDP-MED Network Policy"},
        {ouiLLDPMED, 3, "LLDP-MED Location Identification"},
        {ouiLLDPMED, 4, "LLDP-MED Extended Power-via-MDI"},
        {ouiLLDPMED, 5, "LLDP-MED Hardware Revision"},
        {ouiLLDPMED, 6, "LLDP-MED Firmware Revision"},
        {ouiLLDPMED, 7, "LLDP-MED Software Revision"},
        {ouiLLDPMED, 8, "LLDP-MED Serial Number"},
        {ouiLLDPMED, 9, "LLDP-MED Manufacturer Name"},
        {ouiLLDPMED, 10, "LLDP-MED Model Name"},
        {ouiLLDPMED, 11, "LLDP-MED Asset ID"},
    };
    // The OUI and the subtype take the first four bytes; a shorter value falls through to the
    // general name.
    if (value.size() >= 4) {
        for (const OrgName& n : orgNames) {
            if (std::equal(n.oui.begin(), n.oui.end(), value.begin()) && n.subtype == value[3]) {
                return n.name;
            }
        }
    }
    return "Organizationally Specific";
}

}  // namespace kv::discovery
