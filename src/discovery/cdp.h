#pragma once
// CDP (Cisco Discovery Protocol, header versions 1 and 2) decoding: the complete
// decoding of a frame's TLVs and a second, raw walk of the TLV list.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/ip_address.h"
#include "discovery/discovery.h"

namespace kv::discovery {

namespace cdptlv {
inline constexpr std::uint16_t DeviceID = 0x0001;
inline constexpr std::uint16_t Addresses = 0x0002;
inline constexpr std::uint16_t PortID = 0x0003;
inline constexpr std::uint16_t Capabilities = 0x0004;
inline constexpr std::uint16_t SoftwareVersion = 0x0005;
inline constexpr std::uint16_t Platform = 0x0006;
inline constexpr std::uint16_t NativeVLAN = 0x000a;
inline constexpr std::uint16_t VoIPVLANReply = 0x000e;
inline constexpr std::uint16_t SystemName = 0x0014;
inline constexpr std::uint16_t ManagementAddresses = 0x0016;
inline constexpr std::uint16_t PowerRequested = 0x0019;
inline constexpr std::uint16_t PowerAvailable = 0x001a;
inline constexpr std::uint16_t SparePairPoE = 0x001f;
}  // namespace cdptlv

// The address rule: the first IPv4 address (also in its IPv4-mapped form) in dotted
// decimal, else the first other one in RFC 5952 text; empty for none.
std::string chooseCDPAddress(std::span<const kv::IPAddress> list);

// One CDP TLV: type and value (after the 4-octet header).
struct CdpTlv {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> value;
};

// The complete decoding of one usable CDP frame.
struct CdpInfo {
    std::uint8_t version = 0;
    std::uint8_t ttl = 0;
    std::uint16_t checksum = 0;
    std::string_view deviceId;
    std::vector<IPAddress> addresses;
    std::string_view portId;
    std::uint32_t capabilities = 0;
    std::string_view softwareVersion;
    std::string_view platform;
    std::uint16_t nativeVLAN = 0;
    std::string_view systemName;
    std::vector<IPAddress> managementAddresses;
    std::vector<std::uint32_t> powerRequested;
    std::vector<std::uint32_t> powerAvailable;
    bool sparePairPSE = false;
    bool sparePairPSEOn = false;
    std::optional<std::uint16_t> voiceVLAN;
};

// The TLV list (after the 4-octet header) when the CDP payload is usable: header
// version 1 or 2 and every TLV at least 4 octets long and inside the data.
std::optional<std::span<const std::uint8_t>> usableCDPTLVs(std::span<const std::uint8_t> payload);

// Walks a TLV list that `usableCDPTLVs` accepted.
class CdpTlvWalker {
  public:
    explicit CdpTlvWalker(std::span<const std::uint8_t> list) : list_(list) {}
    bool next(CdpTlv& tlv);
    bool failed() const { return failed_; }

  private:
    std::span<const std::uint8_t> list_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// The complete decoding of a usable CDP payload (header included). Always gives a
// record; a TLV whose length does not fit its type ends the filling.
CdpInfo decodeCDPInfo(std::span<const std::uint8_t> payload);

kv::Result<std::vector<IPAddress>> decodeCDPAddresses(std::span<const std::uint8_t> v);
CDPData collectCDPData(const CdpInfo& info);
CDPData collectCDPDataFromRaw(std::span<const std::uint8_t> tlvs);

// The VLAN of a VoIP VLAN Reply TLV value (appliance identifier, VLAN); nothing for a
// value shorter than 3 octets.
std::optional<std::uint16_t> decodeVoIPVLANReply(std::span<const std::uint8_t> value);

// The name of a TLV type for the raw dump; empty when not known.
std::string_view cdpTLVName(std::uint16_t type);

}  // namespace kv::discovery
