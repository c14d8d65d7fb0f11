#pragma once
// The discovery tool's findings: what the neighbouring switch announced in the first
// usable LLDP frame and the first usable CDP frame of a capture.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery {

class CaptureReader;

// IEEE 802.3 MAC/PHY Configuration/Status.
struct MACPHYInfo {
    bool AutoNegSupported = false;
    bool AutoNegEnabled = false;
    std::uint16_t MAUType = 0;
    std::uint16_t AutoNegCapability = 0;
    bool operator==(const MACPHYInfo&) const = default;
};

// IEEE 802.3 Power via MDI.
struct PowerInfo {
    bool PortClassPSE = false;
    bool PSESupported = false;
    bool PSEEnabled = false;
    std::uint8_t PSEClass = 0;
    std::uint16_t RequestedW = 0;
    std::uint16_t AllocatedW = 0;
    bool operator==(const PowerInfo&) const = default;
};

// The voice policy of the LLDP-MED Network Policy TLV (application type 1). When the
// switch marks the policy unknown, the other fields carry nothing.
struct VoicePolicyInfo {
    bool UnknownPolicy = false;
    bool Tagged = false;
    std::uint16_t VLANID = 0;
    std::uint8_t Priority = 0;  // IEEE 802.1D priority, 0 to 7
    std::uint8_t DSCP = 0;      // 0 to 63
    bool operator==(const VoicePolicyInfo&) const = default;
};

struct LLDPData {
    // The interface the frame came from, when the capture holds several.
    std::string Interface;
    std::string SystemName;
    std::string SystemDescription;
    std::string PortDescription;
    int PortVLANID = 0;
    std::string ManagementAddress;
    std::string MgmtOID;
    std::optional<MACPHYInfo> MACPHYStatus;
    std::optional<PowerInfo> PowerViaMDI;
    std::optional<VoicePolicyInfo> VoiceVLAN;
    // The frame's TLV list up to and including the End TLV, kept only when asked for.
    std::optional<std::vector<std::uint8_t>> RawTLVs;
    bool operator==(const LLDPData&) const = default;
};

struct CDPPowerInfo {
    std::vector<std::uint32_t> PowerAvailableMW;
    std::vector<std::uint32_t> PowerRequestedMW;
    bool SparePairPSE = false;
    bool SparePairPSEOn = false;
    bool operator==(const CDPPowerInfo&) const = default;
};

struct CDPData {
    std::string Interface;
    std::string SystemName;
    std::string SystemDescription;
    std::string PortDescription;
    int PortVLANID = 0;
    std::string ManagementAddress;
    std::optional<CDPPowerInfo> PowerViaMDI;
    // The VLAN of the VoIP VLAN Reply TLV.
    std::optional<std::uint16_t> VoiceVLAN;
    // The frame's TLV list (after the 4-octet header), kept only when asked for.
    std::optional<std::vector<std::uint8_t>> RawTLVs;
    bool operator==(const CDPData&) const = default;
};

struct OutputData {
    std::optional<LLDPData> LLDP;
    std::optional<CDPData> CDP;
    bool operator==(const OutputData&) const = default;
};

// At most this many frames of a capture are examined.
inline constexpr std::size_t maxExaminedFrames = 25000;

struct CollectOptions {
    // Keep the TLV lists of the two frames found (LLDPData::RawTLVs, CDPData::RawTLVs).
    bool rawTLVs = false;
};

// Where the readable part of a capture ends when the file is cut short or damaged
// before its clean end.
struct CaptureDamage {
    std::uint64_t offset = 0;  // the file offset of the block or record that cannot be read
    std::size_t packets = 0;   // the packets read before it
    std::string reason;        // the reader's words, such as "unexpected end of file"
    bool operator==(const CaptureDamage&) const = default;
};

// What the frame walk found, and where it stopped early when the capture is damaged.
struct CaptureScan {
    OutputData data;
    std::optional<CaptureDamage> damage;
};

// Reads the pcapng or classic pcap file at `path` and decodes the first usable LLDP and
// CDP frames. Errors, in plain words: "open <path>: <cause>", "not a pcapng or pcap file
// (starts with ...)", or what makes the file's header unreadable. A capture without
// discovery frames gives an empty result and no error.
kv::Result<CaptureScan> scanCaptureFile(const std::string& path,
                                        const CollectOptions& options = {});

// The same without the damage: only the findings.
kv::Result<OutputData> collectDiscoveryProtocolsFromPcapng(const std::string& path,
                                                           const CollectOptions& options = {});

// The frame walk on an opened reader (used by the file variants above). Stops after
// both protocols are found, after `maxExaminedFrames` frames, or at the end of the
// readable part of the capture; a damaged or truncated part ends the walk and is noted.
CaptureScan scanCapture(CaptureReader& reader, const CollectOptions& options = {});
OutputData collectDiscoveryProtocols(CaptureReader& reader, const CollectOptions& options = {});

// Which protocols a live capture has seen usable frames of.
struct SeenProtocols {
    bool lldp = false;
    bool cdp = false;
    bool both() const { return lldp && cdp; }
};

// Notes in `seen` whether the Ethernet frame is a usable LLDP or CDP frame (by the same
// rules as the frame walk). Allocates nothing.
void noteUsableFrame(std::span<const std::uint8_t> frame, SeenProtocols& seen);

}  // namespace kv::discovery
