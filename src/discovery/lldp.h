#pragma once
// LLDP (IEEE 802.1AB) decoding with the IEEE 802.1 and IEEE 802.3 organizationally
// specific TLVs. The decoded information refers to the frame's bytes; only the result
// record copies them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery.h"

namespace kv::discovery {

namespace lldptlv {
inline constexpr std::uint8_t End = 0;
inline constexpr std::uint8_t ChassisID = 1;
inline constexpr std::uint8_t PortID = 2;
inline constexpr std::uint8_t TTL = 3;
inline constexpr std::uint8_t PortDescription = 4;
inline constexpr std::uint8_t SystemName = 5;
inline constexpr std::uint8_t SystemDescription = 6;
inline constexpr std::uint8_t SystemCapabilities = 7;
inline constexpr std::uint8_t ManagementAddress = 8;
inline constexpr std::uint8_t OrgSpecific = 127;
}  // namespace lldptlv

inline constexpr std::array<std::uint8_t, 3> ouiIEEE8021 = {0x00, 0x80, 0xc2};
inline constexpr std::array<std::uint8_t, 3> ouiIEEE8023 = {0x00, 0x12, 0x0f};
// LLDP-MED (ANSI/TIA-1057).
inline constexpr std::array<std::uint8_t, 3> ouiLLDPMED = {0x00, 0x12, 0xbb};

// One TLV of the list: 7-bit type, value.
struct LldpTlv {
    std::uint8_t type = 0;
    std::span<const std::uint8_t> value;
};

// Walks a TLV list (7-bit type, 9-bit length) without copying.
class LldpTlvWalker {
  public:
    explicit LldpTlvWalker(std::span<const std::uint8_t> list) : list_(list) {}
    // The next TLV; false at the end of the list or when a TLV does not fit (then
    // `failed()` is true).
    bool next(LldpTlv& tlv);
    bool failed() const { return failed_; }

  private:
    std::span<const std::uint8_t> list_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Management-address record.
struct MgmtAddress {
    std::uint8_t subtype = 0;  // IANA address family: 1 IPv4, 2 IPv6, 6 IEEE 802
    std::vector<std::uint8_t> address;
    std::uint8_t interfaceSubtype = 0;
    std::uint32_t interfaceNumber = 0;
    std::string oid;  // object identifier octets, unconverted
    bool operator==(const MgmtAddress&) const = default;
};

// Organizationally specific TLV: organization code, subtype, information.
struct LldpOrgTlv {
    std::array<std::uint8_t, 3> oui{};
    std::uint8_t subtype = 0;
    std::span<const std::uint8_t> info;
};

// The decoded information of one usable LLDP frame.
struct LldpInfo {
    std::uint8_t chassisSubtype = 0;
    std::span<const std::uint8_t> chassisId;
    std::uint8_t portSubtype = 0;
    std::span<const std::uint8_t> portId;
    std::uint16_t ttl = 0;
    std::string_view portDescription;
    std::string_view systemName;
    std::string_view systemDescription;
    std::uint16_t systemCapabilities = 0;
    std::uint16_t enabledCapabilities = 0;
    // The last valid Management Address TLV of the frame.
    std::optional<MgmtAddress> mgmtAddress;
    std::vector<LldpOrgTlv> orgTlvs;
};

// The TLV list up to and including the End of LLDPDU TLV when the LLDPDU is usable:
// it walks to the End TLV without a TLV running past the data, has more than three
// TLVs, its Chassis ID and Port ID are present with non-zero subtypes, and its
// Chassis ID, Port ID and TTL TLVs hold at least 2 octets.
std::optional<std::span<const std::uint8_t>> usableLLDPDU(std::span<const std::uint8_t> lldpdu);

// Decodes a usable TLV list. A TLV too short for its type ends the decoding; the
// values taken before it stay.
LldpInfo decodeLLDPInfo(std::span<const std::uint8_t> tlvs);

std::optional<MgmtAddress> decodeMgmtAddressTLV(std::span<const std::uint8_t> data);
MgmtAddress preferredMgmtAddress(std::optional<std::span<const std::uint8_t>> rawLLDP,
                                 const LldpInfo& info);
LLDPData collectLLDPData(const LldpInfo& info,
                         std::optional<std::span<const std::uint8_t>> rawLLDP);

// The voice policy of the first LLDP-MED Network Policy TLV (subtype 2) for application
// type 1 (voice); a Network Policy TLV shorter than its 4 octets is passed over.
std::optional<VoicePolicyInfo> decodeVoicePolicy(const std::vector<LldpOrgTlv>& orgTlvs);

// The name of a TLV for the raw dump: the TLV type's name, for an organizationally
// specific TLV the name of its organization's subtype; empty when not known.
std::string_view lldpTLVName(std::uint8_t type, std::span<const std::uint8_t> value);

}  // namespace kv::discovery
