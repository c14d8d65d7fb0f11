/*
 * Turns the TLV list of a CDP frame into a CDPData record. `usableCDPTLVs` first walks the whole
 * list to see that it is well formed. After that, `decodeCDPInfo` fills a CdpInfo for
 * `collectCDPData` to condense, or `collectCDPDataFromRaw` builds the record directly from the
 * list. The first way stops at a TLV too short for its type, while the second carries on with the
 * next one. The text fields of a CdpInfo are views, so the frame's bytes must outlive it.
 */
#include "discovery/cdp.h"

#include <algorithm>
#include <cstdio>

#include "common/byte_reader.h"

namespace kv::discovery {

namespace {

constexpr std::size_t cdpHeaderLength = 4;
// Type and length, two octets each; the length field of a TLV counts these four octets too.
constexpr std::size_t cdpTlvHeaderLength = 4;

// The address list of an Addresses or Management Addresses TLV as the complete
// decoding reads it: every entry must be there in full.
bool decodeAddressListStrict(std::span<const std::uint8_t> v, std::vector<IPAddress>& out) {
    out.clear();
    ByteReader r(v);
    const std::uint32_t count = r.u32be();
    for (std::uint32_t i = 0; r.ok() && i < count; ++i) {
        r.skip(1);  // protocol type
        const std::uint8_t protocolLength = r.u8();
        r.skip(protocolLength);
        const std::uint16_t addressLength = r.u16be();
        const auto address = r.bytes(addressLength);
        if (r.ok() && (addressLength == 4 || addressLength == 16)) {
            out.push_back(IPAddress::fromBytes(address));
        }
    }
    return r.ok();
}

// The 32-bit power values of a power TLV from `offset` on, one per full 4 octets.
void appendPowerValues(std::span<const std::uint8_t> v, std::size_t offset,
                       std::vector<std::uint32_t>& out) {
    // `offset` must not exceed the size of `v`, which the callers check first. A 14-octet value
    // with offset 4 leaves 10 octets: two values are appended and the last 2 octets are dropped.
    ByteReader r(v.subspan(offset));
    while (r.remaining() >= 4) {
        out.push_back(r.u32be());
    }
}

// Gives "platform - version" when both are present, the one that is there when the other is empty,
// and an empty string for neither.
std::string systemDescription(std::string_view platform, std::string_view version) {
    if (!platform.empty() && !version.empty()) {
        std::string s;
        s.reserve(platform.size() + 3 + version.size());
        s.append(platform).append(" - ").append(version);
        return s;
    }
    return std::string(platform.empty() ? version : platform);
}

std::optional<CDPPowerInfo> powerInfo(const std::vector<std::uint32_t>& available,
                                      const std::vector<std::uint32_t>& requested, bool pse,
                                      bool pseOn) {
    // A frame whose power TLVs carry no values and no set flags counts as having no power
    // information, the same as a frame without those TLVs.
    if (available.empty() && requested.empty() && !pse && !pseOn) {
        return std::nullopt;
    }
    CDPPowerInfo p;
    p.PowerAvailableMW = available;
    p.PowerRequestedMW = requested;
    p.SparePairPSE = pse;
    p.SparePairPSEOn = pseOn;
    return p;
}

}  // namespace

std::string chooseCDPAddress(std::span<const IPAddress> list) {
    for (const IPAddress& a : list) {
        if (a.is4()) {
            return a.toString();
        }
    }
    // Reached only when the list has no IPv4 address at all, so an IPv4 address wins even when it
    // is listed after others.
    for (const IPAddress& a : list) {
        if (!a.empty()) {
            return a.toString();
        }
    }
    return {};
}

bool CdpTlvWalker::next(CdpTlv& tlv) {
    // Ending exactly at the list's end is the clean end. One to three leftover octets go on to the
    // header read below and fail there.
    if (failed_ || pos_ == list_.size()) {
        return false;
    }
    ByteReader r(list_.subspan(pos_));
    const std::uint16_t type = r.u16be();
    const std::uint16_t length = r.u16be();
    // The length includes the header, so a smaller one would wrap the subtraction below. The check
    // also makes `pos_` advance by at least 4 each time, so the walk always ends.
    if (!r.ok() || length < cdpTlvHeaderLength) {
        failed_ = true;
        return false;
    }
    const auto value = r.bytes(length - cdpTlvHeaderLength);
    if (!r.ok()) {
        failed_ = true;
        return false;
    }
    // `tlv` is written only for a complete TLV. The octets 00 01 00 07 announce type 1 with a
    // 3-octet value, and `pos_` then moves on by 7.
    tlv.type = type;
    tlv.value = value;
    pos_ += length;
    return true;
}

std::optional<std::span<const std::uint8_t>> usableCDPTLVs(std::span<const std::uint8_t> payload) {
    if (payload.size() < cdpHeaderLength) {
        return std::nullopt;
    }
    const std::uint8_t version = payload[0];
    if (version != 1 && version != 2) {
        return std::nullopt;
    }
    const auto tlvs = payload.subspan(cdpHeaderLength);
    CdpTlvWalker walker(tlvs);
    CdpTlv tlv;
    // The TLVs themselves are not needed here, only whether the walk reaches the end. A payload of
    // just the 4-octet header passes, with an empty list.
    while (walker.next(tlv)) {
    }
    if (walker.failed()) {
        return std::nullopt;
    }
    return tlvs;
}

// Fields are filled in the order of the TLVs, and an early return keeps what came before it. With
// Device ID, a 1-octet Native VLAN and then Platform, the result has the device ID but neither a
// VLAN nor a platform. When a text TLV is repeated, the last one counts.
CdpInfo decodeCDPInfo(std::span<const std::uint8_t> payload) {
    CdpInfo info;
    ByteReader h(payload);
    info.version = h.u8();
    info.ttl = h.u8();
    info.checksum = h.u16be();
    CdpTlvWalker walker(h.rest());
    CdpTlv tlv;
    while (walker.next(tlv)) {
        ByteReader r(tlv.value);
        switch (tlv.type) {
            case cdptlv::DeviceID:
                info.deviceId = asText(tlv.value);
                break;
            case cdptlv::Addresses:
            case cdptlv::ManagementAddresses: {
                auto& list =
                    tlv.type == cdptlv::Addresses ? info.addresses : info.managementAddresses;
                if (tlv.value.size() < 4 || !decodeAddressListStrict(tlv.value, list)) {
                    // Entries decoded before the broken one are dropped as well, so the list is
                    // either complete or empty.
                    list.clear();
                    return info;
                }
                break;
            }
            case cdptlv::PortID:
                info.portId = asText(tlv.value);
                break;
            case cdptlv::Capabilities: {
                const std::uint32_t caps = r.u32be();
                if (!r.ok()) {
                    return info;
                }
                info.capabilities = caps;
                break;
            }
            case cdptlv::SoftwareVersion:
                info.softwareVersion = asText(tlv.value);
                break;
            case cdptlv::Platform:
                info.platform = asText(tlv.value);
                break;
            case cdptlv::NativeVLAN: {
                const std::uint16_t vlan = r.u16be();
                if (!r.ok()) {
                    return info;
                }
                info.nativeVLAN = vlan;
                break;
            }
            case cdptlv::SystemName:
                info.systemName = asText(tlv.value);
                break;
            case cdptlv::VoIPVLANReply:
                // A value too short for its VLAN is passed over: the voice VLAN is an
                // addition, and the fields after it stay.
                if (const auto vlan = decodeVoIPVLANReply(tlv.value)) {
                    info.voiceVLAN = vlan;
                }
                break;
            case cdptlv::PowerRequested:
            case cdptlv::PowerAvailable: {
                if (tlv.value.size() < 4) {
                    return info;
                }
                auto& list =
                    tlv.type == cdptlv::PowerRequested ? info.powerRequested : info.powerAvailable;
                // A repeated power TLV replaces the earlier values instead of adding to them.
                list.clear();
                appendPowerValues(tlv.value, 4, list);
                break;
            }
            case cdptlv::SparePairPoE:
                if (tlv.value.empty()) {
                    return info;
                }
                // The two flags are independent bits of the first octet: 0x09 sets both, 0x08 only
                // the second. The other bits are ignored.
                info.sparePairPSE = (tlv.value[0] & 0x01) != 0;
                info.sparePairPSEOn = (tlv.value[0] & 0x08) != 0;
                break;
            default:
                break;
        }
    }
    return info;
}

// More lenient than `decodeAddressListStrict`: a broken entry ends the list but the entries before
// it are kept. Only a value too short for the count is an error.
kv::Result<std::vector<IPAddress>> decodeCDPAddresses(std::span<const std::uint8_t> v) {
    if (v.size() < 4) {
        return kv::Error("address TLV too short");
    }
    ByteReader r(v);
    std::uint32_t count = r.u32be();
    std::vector<IPAddress> out;
    // Eight octets are the 4 fixed ones of an entry plus the shortest address kept. The check also
    // puts `entry[0]` and `entry[1]` within the data.
    while (count > 0 && r.remaining() >= 8) {
        const auto entry = v.subspan(r.position());
        const std::uint8_t protocolType = entry[0];
        const std::size_t p = entry[1];
        // Must come before the address length is read, since that length sits right after the `p`
        // protocol octets.
        if (entry.size() < p + 4) {
            break;
        }
        // For an entry 01 01 cc 00 04 followed by four address octets, p is 1 and a is 4. The
        // address then starts at index 5 and the whole entry takes 9 octets.
        const std::size_t a = (std::size_t{entry[2 + p]} << 8) | entry[3 + p];
        if (entry.size() < p + 4 + a) {
            break;
        }
        const auto address = entry.subspan(p + 4, a);
        // A 4-octet address counts only with a matching protocol type and length, while a 16-octet
        // one is taken whatever the protocol is.
        const bool ipv4 =
            (protocolType == 1 && p == 1 && a == 4) || (protocolType == 2 && p >= 3 && a == 4);
        if (ipv4 || a == 16) {
            out.push_back(IPAddress::fromBytes(address));  // IPv4 is held in its mapped form
        }
        // An entry that was not kept is still stepped over and still uses up one of the count.
        r.skip(p + 4 + a);
        --count;
    }
    return out;
}

CDPData collectCDPData(const CdpInfo& info) {
    CDPData d;
    d.SystemName = std::string(info.systemName.empty() ? info.deviceId : info.systemName);
    d.PortDescription = std::string(info.portId);
    d.SystemDescription = systemDescription(info.platform, info.softwareVersion);
    if (info.nativeVLAN != 0) {
        d.PortVLANID = info.nativeVLAN;
    }
    // The interface addresses are consulted only when there are no management addresses; the two
    // lists are not mixed here.
    d.ManagementAddress = chooseCDPAddress(
        info.managementAddresses.empty() ? info.addresses : info.managementAddresses);
    d.PowerViaMDI =
        powerInfo(info.powerAvailable, info.powerRequested, info.sparePairPSE, info.sparePairPSEOn);
    d.VoiceVLAN = info.voiceVLAN;
    return d;
}

// The parts that are combined are collected first and joined after the loop, because the TLVs may
// come in any order. Power values of repeated TLVs add up here, while for the other types a later
// usable TLV replaces the earlier one.
CDPData collectCDPDataFromRaw(std::span<const std::uint8_t> tlvs) {
    CDPData d;
    std::string_view deviceId;
    std::string_view systemName;
    std::string_view version;
    std::string_view platform;
    std::vector<IPAddress> addresses;
    std::vector<IPAddress> managementAddresses;
    std::vector<std::uint32_t> requested;
    std::vector<std::uint32_t> available;
    bool pse = false;
    bool pseOn = false;

    CdpTlvWalker walker(tlvs);
    CdpTlv tlv;
    while (walker.next(tlv)) {
        const auto v = tlv.value;
        switch (tlv.type) {
            case cdptlv::DeviceID:
                deviceId = asText(v);
                break;
            case cdptlv::Addresses:
                // A value too short for its count gives an empty list, which also replaces one
                // from an earlier TLV.
                addresses = decodeCDPAddresses(v).value_or({});
                break;
            case cdptlv::PortID:
                d.PortDescription = std::string(asText(v));
                break;
            case cdptlv::SoftwareVersion:
                version = asText(v);
                break;
            case cdptlv::Platform:
                platform = asText(v);
                break;
            case cdptlv::NativeVLAN:
                if (v.size() >= 2) {
                    // Big-endian: 00 64 gives VLAN 100. A shorter value leaves the field as it
                    // was.
                    d.PortVLANID = (v[0] << 8) | v[1];
                }
                break;
            case cdptlv::SystemName:
                systemName = asText(v);
                break;
            case cdptlv::VoIPVLANReply:
                if (const auto vlan = decodeVoIPVLANReply(v)) {
                    d.VoiceVLAN = vlan;
                }
                break;
            case cdptlv::ManagementAddresses:
                managementAddresses = decodeCDPAddresses(v).value_or({});
                break;
            case cdptlv::PowerRequested:
                if (v.size() >= 8) {
                    appendPowerValues(v, 8, requested);
                }
                break;
            case cdptlv::PowerAvailable:
                if (v.size() >= 8) {
                    appendPowerValues(v, 8, available);
                }
                break;
            case cdptlv::SparePairPoE:
                if (!v.empty()) {
                    pse = (v[0] & 0x01) != 0;
                    pseOn = (v[0] & 0x08) != 0;
                }
                break;
            default:
                break;
        }
    }
    d.SystemName = std::string(systemName.empty() ? deviceId : systemName);
    d.SystemDescription = systemDescription(platform, version);
    // The interface addresses go first, so with an IPv4 address in both lists the one from the
    // Addresses TLV is chosen, unlike in `collectCDPData`.
    addresses.insert(addresses.end(), managementAddresses.begin(), managementAddresses.end());
    d.ManagementAddress = chooseCDPAddress(addresses);
    d.PowerViaMDI = powerInfo(available, requested, pse, pseOn);
    return d;
}

std::optional<std::uint16_t> decodeVoIPVLANReply(std::span<const std::uint8_t> value) {
    ByteReader r(value);
    r.skip(1);  // appliance identifier
    const std::uint16_t vlan = r.u16be();
    // One check covers both reads above. The value 01 00 c8 gives VLAN 200; octets after the third
    // are ignored, and a VLAN of 0 is returned as a value, not as nothing.
    if (!r.ok()) {
        return std::nullopt;
    }
    return vlan;
}

// Names more types than the decoders handle, so a dump can label TLVs that are otherwise passed
// over. The views refer to string literals and stay valid for the whole run.
std::string_view cdpTLVName(std::uint16_t type) {
    switch (type) {
        case 0x0001:
            return "Device ID";
        case 0x0002:
            return "Addresses";
        case 0x0003:
            return "Port ID";
        case 0x0004:
            return "Capabilities";
        case 0x0005:
            return "Software Version";
        case 0x0006:
            return "Platform";
        case 0x0007:
            return "IP Prefixes";
        case 0x0008:
            return "Protocol Hello";
        case 0x0009:
            return "VTP Management Domain";
        case 0x000a:
            return "Native VLAN";
        case 0x000b:
            return "Duplex";
        case 0x000e:
            return "VoIP VLAN Reply";
        case 0x000f:
            return "VoIP VLAN Query";
        case 0x0010:
            return "Power Consumption";
        case 0x0011:
            return "MTU";
        case 0x0012:
            return "Trust Bitmap";
        case 0x0013:
            return "Untrusted Port CoS";
        case 0x0014:
            return "System Name";
        case 0x0015:
            return "System Object ID";
        case 0x0016:
            return "Management Addresses";
        case 0x0017:
            return "Physical Location";
        case 0x0019:
            return "Power Requested";
        case 0x001a:
            return "Power Available";
        case 0x001f:
            return "Spare Pair PoE";
        default:
            return {};
    }
}

}  // namespace kv::discovery
