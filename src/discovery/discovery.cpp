#include "discovery/discovery.h"

#include "discovery/capture_reader.h"
#include "discovery/cdp.h"
#include "discovery/ethernet_frame.h"
#include "discovery/lldp.h"

namespace kv::discovery {

namespace {

// Which interface a frame came from, when the capture holds several: its name, or its
// number when the file does not name it.
std::string interfaceLabel(const CaptureReader& reader, std::uint32_t interfaceId) {
    if (reader.interfaceCount() <= 1) {
        return {};
    }
    const std::string_view name = reader.interfaceName(interfaceId);
    if (!name.empty()) {
        return std::string(name);
    }
    std::string label(1, '#');  // appended, not prefixed: GCC 12 at -O3 misreads the insert
    label += std::to_string(interfaceId);
    return label;
}

}  // namespace

CaptureScan scanCapture(CaptureReader& reader, const CollectOptions& options) {
    CaptureScan scan;
    OutputData& out = scan.data;
    CapturedPacket packet;
    for (std::size_t count = 1; count <= maxExaminedFrames; ++count) {
        auto more = reader.next(packet);
        // A damaged or truncated rest of the capture ends the walk; what was found
        // before it is the result, and where the readable part ends is kept.
        if (!more.ok()) {
            scan.damage = CaptureDamage{reader.blockOffset(), count - 1, more.error().text()};
            break;
        }
        if (!*more) {
            break;
        }
        if (reader.linkType() != CaptureReader::linkTypeEthernet) {
            continue;
        }
        const DiscoveryPayload frame = classifyEthernetFrame(packet.data);
        if (frame.kind == DiscoveryKind::LLDP && !out.LLDP) {
            if (const auto raw = usableLLDPDU(frame.payload)) {
                out.LLDP = collectLLDPData(decodeLLDPInfo(*raw), raw);
                out.LLDP->Interface = interfaceLabel(reader, packet.interfaceId);
                if (options.rawTLVs) {
                    out.LLDP->RawTLVs.emplace(raw->begin(), raw->end());
                }
            }
        } else if (frame.kind == DiscoveryKind::CDP && !out.CDP) {
            if (const auto tlvs = usableCDPTLVs(frame.payload)) {
                // The complete decoding always gives an information record, so the
                // raw walk (collectCDPDataFromRaw) is not needed on this path.
                out.CDP = collectCDPData(decodeCDPInfo(frame.payload));
                out.CDP->Interface = interfaceLabel(reader, packet.interfaceId);
                if (options.rawTLVs) {
                    out.CDP->RawTLVs.emplace(tlvs->begin(), tlvs->end());
                }
            }
        }
        if (out.LLDP && out.CDP) {
            break;
        }
    }
    return scan;
}

OutputData collectDiscoveryProtocols(CaptureReader& reader, const CollectOptions& options) {
    return scanCapture(reader, options).data;
}

kv::Result<CaptureScan> scanCaptureFile(const std::string& path, const CollectOptions& options) {
    auto source = FileSource::open(path);
    if (!source.ok()) {
        return source.error();
    }
    auto reader = openCaptureReader(std::move(*source));
    if (!reader.ok()) {
        return reader.error();
    }
    return scanCapture(**reader, options);
}

kv::Result<OutputData> collectDiscoveryProtocolsFromPcapng(const std::string& path,
                                                           const CollectOptions& options) {
    auto scan = scanCaptureFile(path, options);
    if (!scan.ok()) {
        return scan.error();
    }
    return std::move(scan->data);
}

void noteUsableFrame(std::span<const std::uint8_t> frame, SeenProtocols& seen) {
    const DiscoveryPayload payload = classifyEthernetFrame(frame);
    if (payload.kind == DiscoveryKind::LLDP && !seen.lldp) {
        seen.lldp = usableLLDPDU(payload.payload).has_value();
    } else if (payload.kind == DiscoveryKind::CDP && !seen.cdp) {
        seen.cdp = usableCDPTLVs(payload.payload).has_value();
    }
}

}  // namespace kv::discovery
