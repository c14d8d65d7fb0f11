#include "discovery/discovery.h"

#include "discovery/cdp.h"
#include "discovery/ethernet_frame.h"
#include "discovery/lldp.h"
#include "discovery/pcapng_reader.h"

namespace kv::discovery {

OutputData collectDiscoveryProtocols(PcapngReader& reader) {
    OutputData out;
    PcapngPacket packet;
    for (std::size_t count = 1; count <= maxExaminedFrames; ++count) {
        auto more = reader.next(packet);
        // A damaged or truncated rest of the capture ends the walk; what was found
        // before it is the result.
        if (!more.ok() || !*more) {
            break;
        }
        if (reader.linkType() != PcapngReader::linkTypeEthernet) {
            continue;
        }
        const DiscoveryPayload frame = classifyEthernetFrame(packet.data);
        if (frame.kind == DiscoveryKind::LLDP && !out.LLDP) {
            if (const auto raw = usableLLDPDU(frame.payload)) {
                out.LLDP = collectLLDPData(decodeLLDPInfo(*raw), raw);
            }
        } else if (frame.kind == DiscoveryKind::CDP && !out.CDP) {
            if (usableCDPTLVs(frame.payload)) {
                // The complete decoding always gives an information record, so the
                // raw walk (collectCDPDataFromRaw) is not needed on this path.
                out.CDP = collectCDPData(decodeCDPInfo(frame.payload));
            }
        }
        if (out.LLDP && out.CDP) {
            break;
        }
    }
    return out;
}

kv::Result<OutputData> collectDiscoveryProtocolsFromPcapng(const std::string& path) {
    auto source = FileSource::open(path);
    if (!source.ok()) {
        return source.error();
    }
    auto reader = PcapngReader::create(std::move(*source));
    if (!reader.ok()) {
        return kv::Error::wrap("NewNgReader: %w", reader.error());
    }
    return collectDiscoveryProtocols(*reader);
}

}  // namespace kv::discovery
