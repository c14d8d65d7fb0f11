// Fuzzes the CDP decoding (complete and raw, with the VoIP VLAN), the address list and the
// raw TLV dump: the input is an Ethernet frame, or, when it is not one carrying CDP, the
// CDP payload itself.
#include <cstddef>
#include <cstdint>

#include "discovery/cdp.h"
#include "discovery/ethernet_frame.h"
#include "discovery/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::discovery;
    std::span<const std::uint8_t> payload(data, size);
    const DiscoveryPayload frame = classifyEthernetFrame(payload);
    if (frame.kind == DiscoveryKind::CDP) {
        payload = frame.payload;
    }
    if (auto list = decodeCDPAddresses(payload); list.ok()) {
        (void)chooseCDPAddress(*list);
    }
    const auto tlvs = usableCDPTLVs(payload);
    if (!tlvs) {
        return 0;
    }
    OutputData out;
    out.CDP = collectCDPData(decodeCDPInfo(payload));
    out.CDP->RawTLVs.emplace(tlvs->begin(), tlvs->end());
    const CDPData raw = collectCDPDataFromRaw(*tlvs);
    (void)discoveryReportText(out);
    (void)marshalIndentJSON(out);
    out.CDP = raw;
    (void)marshalIndentJSON(out);
    return 0;
}
