#pragma once
// The discovery tool's findings: what the neighbouring switch announced in the first
// usable LLDP frame and the first usable CDP frame of a capture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

namespace kv::discovery {

class PcapngReader;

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

struct LLDPData {
    std::string SystemName;
    std::string SystemDescription;
    std::string PortDescription;
    int PortVLANID = 0;
    std::string ManagementAddress;
    std::string MgmtOID;
    std::optional<MACPHYInfo> MACPHYStatus;
    std::optional<PowerInfo> PowerViaMDI;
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
    std::string SystemName;
    std::string SystemDescription;
    std::string PortDescription;
    int PortVLANID = 0;
    std::string ManagementAddress;
    std::optional<CDPPowerInfo> PowerViaMDI;
    bool operator==(const CDPData&) const = default;
};

struct OutputData {
    std::optional<LLDPData> LLDP;
    std::optional<CDPData> CDP;
    bool operator==(const OutputData&) const = default;
};

// At most this many frames of a capture are examined.
inline constexpr std::size_t maxExaminedFrames = 25000;

// Reads the pcapng file at `path` and decodes the first usable LLDP and CDP frames.
// Errors: the open error unchanged, or "NewNgReader: %w" for a file that is not pcapng.
// A capture without discovery frames gives an empty result and no error.
kv::Result<OutputData> collectDiscoveryProtocolsFromPcapng(const std::string& path);

// The frame walk on an opened reader (used by the file variant above). Stops after
// both protocols are found, after `maxExaminedFrames` frames, or at the end of the
// readable part of the capture.
OutputData collectDiscoveryProtocols(PcapngReader& reader);

}  // namespace kv::discovery
