#pragma once
// Builds LLDP and CDP Ethernet frames byte by byte for tests, the sample capture, the
// fuzz corpus and the end-to-end sender. The option records describe a typical
// announcement; the TLV helpers build anything else, also malformed frames.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery::testframes {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, 6>;

inline constexpr Mac lldpMulticast = {0x01, 0x80, 0xc2, 0x00, 0x00, 0x0e};
inline constexpr Mac cdpMulticast = {0x01, 0x00, 0x0c, 0xcc, 0xcc, 0xcc};
inline constexpr Mac defaultSource = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
// A link-local IPv6 address (fe80::211:22ff:fe33:4455) as the frames carry it.
inline const Bytes linkLocalIPv6 = {0xfe, 0x80, 0,    0,    0,    0,    0,    0,
                                    0x02, 0x11, 0x22, 0xff, 0xfe, 0x33, 0x44, 0x55};

// Text as bytes.
Bytes textBytes(std::string_view s);
// Concatenation.
Bytes join(std::initializer_list<Bytes> parts);

// ---- LLDP ----

// One LLDP TLV: 7-bit type, 9-bit length (value longer than 511 octets is cut).
Bytes lldpTlv(std::uint8_t type, std::span<const std::uint8_t> value);
Bytes lldpEnd();
// Chassis ID / Port ID TLV with a subtype octet followed by `id`.
Bytes lldpChassisId(std::uint8_t subtype, std::string_view id);
Bytes lldpPortId(std::uint8_t subtype, std::string_view id);
Bytes lldpTTL(std::uint16_t seconds);
// Management Address TLV value laid out as IEEE 802.1AB defines.
Bytes lldpMgmtAddressValue(std::uint8_t subtype, std::span<const std::uint8_t> address,
                           std::span<const std::uint8_t> oid = {}, std::uint8_t ifSubtype = 2,
                           std::uint32_t ifNumber = 0);
Bytes lldpMgmtAddress(std::uint8_t subtype, std::span<const std::uint8_t> address,
                      std::span<const std::uint8_t> oid = {});
// Organizationally specific TLV (type 127).
Bytes lldpOrgTlv(std::array<std::uint8_t, 3> oui, std::uint8_t subtype,
                 std::span<const std::uint8_t> info);
Bytes lldpPortVlanId(std::uint16_t vlan);
Bytes lldpMacPhy(std::uint8_t autoNegBits, std::uint16_t capability, std::uint16_t mauType);
// Power via MDI; with `extended` the 802.3at fields (type/source/priority, requested,
// allocated) follow.
Bytes lldpPowerViaMdi(std::uint8_t mdiBits, std::uint8_t pair, std::uint8_t powerClass,
                      bool extended = false, std::uint16_t requested = 0,
                      std::uint16_t allocated = 0);
// LLDP-MED Network Policy (OUI 00-12-BB, subtype 2): application type, then the unknown
// policy and tagged flags, VLAN ID, L2 priority and DSCP packed into three octets.
Bytes lldpNetworkPolicy(std::uint8_t applicationType, bool unknownPolicy, bool tagged,
                        std::uint16_t vlan, std::uint8_t priority, std::uint8_t dscp);
// Ethernet frame with EtherType 0x88CC around the TLVs (given in order, End included
// by the caller).
Bytes lldpFrame(std::span<const std::uint8_t> tlvs, const Mac& source = defaultSource,
                std::optional<std::uint16_t> vlanTag = std::nullopt);

struct LldpMgmt {
    std::uint8_t subtype = 1;
    Bytes address;
    std::string oid;
};
struct LldpMacPhyOptions {
    std::uint8_t autoNegBits = 0x03;
    std::uint16_t capability = 0x6c01;
    std::uint16_t mauType = 30;
};
struct LldpPowerOptions {
    std::uint8_t mdiBits = 0x07;
    std::uint8_t pair = 1;
    std::uint8_t powerClass = 4;
    bool extended = true;
    std::uint16_t requested = 0;
    std::uint16_t allocated = 0;
};
struct LldpVoicePolicy {
    bool unknownPolicy = false;
    bool tagged = true;
    std::uint16_t vlan = 110;
    std::uint8_t priority = 5;
    std::uint8_t dscp = 46;
};
struct LldpFrameOptions {
    Mac source = defaultSource;
    std::string chassisId = std::string("\x00\x11\x22\x33\x44\x00", 6);  // subtype 4: MAC
    std::string portId = "Gi1/0/12";  // subtype 5 (interface name)
    std::uint16_t ttl = 120;
    std::string portDescription;
    std::string systemName;
    std::string systemDescription;
    std::uint16_t portVlanId = 0;  // 0: no Port VLAN ID TLV
    std::vector<LldpMgmt> managementAddresses;
    std::optional<LldpMacPhyOptions> macPhy;
    std::optional<LldpPowerOptions> power;
    std::optional<LldpVoicePolicy> voicePolicy;  // a Network Policy TLV for voice
    std::optional<std::uint16_t> vlanTag;        // 802.1Q tag in front of the EtherType
};
Bytes buildLLDPFrame(const LldpFrameOptions& o);

// ---- CDP ----

// One CDP TLV: 2-octet type, 2-octet length counting the 4-octet header.
Bytes cdpTlv(std::uint16_t type, std::span<const std::uint8_t> value);
Bytes cdpTextTlv(std::uint16_t type, std::string_view text);
// A CDP address list: IPv4 addresses (4 octets) as NLPID entries, IPv6 (16 octets) as
// IEEE 802.2 entries.
Bytes cdpAddressList(const std::vector<Bytes>& addresses);
// Power Requested / Available value: request id, management id, then the values.
Bytes cdpPowerValue(std::uint16_t requestId, std::uint16_t managementId,
                    const std::vector<std::uint32_t>& milliwatts);
// VoIP VLAN Reply value: appliance identifier, VLAN.
Bytes cdpVoIPVLANReply(std::uint16_t vlan, std::uint8_t appliance = 1);
// SNAP-encapsulated CDP frame (802.3 length) with the header version, TTL and a
// correct checksum around the TLVs.
Bytes cdpFrame(std::span<const std::uint8_t> tlvs, std::uint8_t version = 2,
               const Mac& source = defaultSource);

struct CdpFrameOptions {
    Mac source = defaultSource;
    std::uint8_t version = 2;
    std::string deviceId = "sw-core-01.example.net";
    std::string portId = "GigabitEthernet1/0/12";
    std::string softwareVersion;
    std::string platform;
    std::string systemName;
    std::uint16_t nativeVlan = 0;  // 0: no Native VLAN TLV
    std::vector<Bytes> addresses;
    std::vector<Bytes> managementAddresses;
    std::vector<std::uint32_t> powerAvailable;
    std::vector<std::uint32_t> powerRequested;
    std::optional<std::uint8_t> sparePair;
    std::optional<std::uint16_t> voiceVlan;  // a VoIP VLAN Reply TLV
};
Bytes buildCDPFrame(const CdpFrameOptions& o);

// An Ethernet frame of `length` octets that is neither LLDP nor CDP (IPv4 EtherType).
Bytes plainFrame(std::size_t length, std::uint32_t seed = 0);

// Writes the frames to a pcapng file with the project's writer.
kv::Status writeCapture(const std::string& path, const std::vector<Bytes>& frames);

// The layout of a classic pcap file.
struct PcapVariant {
    bool bigEndian = false;
    bool nanoseconds = false;  // else microseconds
    std::uint32_t linkType = 1;
};
// A classic pcap file of the frames, one second apart from the time stamps that
// writeCapture uses.
Bytes classicPcap(const std::vector<Bytes>& frames, const PcapVariant& variant = {});

}  // namespace kv::discovery::testframes
