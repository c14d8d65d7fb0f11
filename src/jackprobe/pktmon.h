#pragma once
// The capture on Windows with the packet monitor ("pktmon"): filters for the discovery
// multicast addresses, the outbound adapter's component, the adapter held in
// promiscuous mode, the capture, and the conversion of "PktMon.etl" to pcapng.

#include <cstdio>
#include <memory>
#include <string>

#include "common/error.h"
#include "jackprobe/capture.h"

namespace jackprobe {

// Something that stays open until closed (the promiscuous-mode socket).
class Closer {
  public:
    virtual ~Closer() = default;
    virtual kv::Status Close() = 0;
};

// The whole capture into `request.dir`; "discovery.pcapng" exists there after success.
kv::Status runPktmon(const CaptureRequest& request, std::FILE* out, std::FILE* err);

// Converts the trace at `etlPath` to "discovery.pcapng" in `dir`, for one component
// unless `captureCompID` is empty or "nics".
kv::Status etlToPcapng(const std::string& dir, const std::string& etlPath,
                       const std::string& captureCompID);

// The packet monitor's identifier of the outbound adapter (empty when the list is
// empty).
kv::Result<std::string> pktmonOutboundComponentID();

// The identifier of the adapter `ifName` in the output of "pktmon list".
kv::Result<std::string> componentIDForInterfaceName(const std::string& ifName);

// Holds the outbound adapter in promiscuous mode until the returned holder is closed
// (or destroyed).
kv::Result<std::unique_ptr<Closer>> enableNICPromiscMode();

}  // namespace jackprobe
