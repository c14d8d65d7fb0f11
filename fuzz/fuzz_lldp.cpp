// Fuzzes the LLDP decoding (with the LLDP-MED voice policy) and the raw TLV dump: the
// input is an Ethernet frame, or, when it is not one carrying LLDP, the LLDPDU itself.
#include <cstddef>
#include <cstdint>

#include "discovery/ethernet_frame.h"
#include "discovery/lldp.h"
#include "discovery/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::discovery;
    std::span<const std::uint8_t> lldpdu(data, size);
    const DiscoveryPayload frame = classifyEthernetFrame(lldpdu);
    if (frame.kind == DiscoveryKind::LLDP) {
        lldpdu = frame.payload;
    }
    (void)decodeMgmtAddressTLV(lldpdu);
    const auto raw = usableLLDPDU(lldpdu);
    if (!raw) {
        return 0;
    }
    const LldpInfo info = decodeLLDPInfo(*raw);
    OutputData out;
    out.LLDP = collectLLDPData(info, raw);
    out.LLDP->RawTLVs.emplace(lldpdu.begin(), lldpdu.end());  // the raw dump of everything
    (void)collectLLDPData(info, std::nullopt);
    (void)discoveryReportText(out);
    (void)marshalIndentJSON(out);
    return 0;
}
