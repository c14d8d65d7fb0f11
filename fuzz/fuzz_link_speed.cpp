// Fuzzes the readers of a wired link's speed and duplex: the JSON line the PowerShell
// adapter query prints (Windows) and the sysfs speed and duplex files (Linux).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "netdiag/connection_rules.h"
#include "netdiag/link_tools.h"

namespace {

bool knownDuplex(std::string_view duplex) {
    return duplex.empty() || duplex == "FDX" || duplex == "HDX";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::netdiag;
    const std::string_view text = kv::fuzz::asText(data, size);

    const EthernetLink link = parseNetAdapterOutput(text);
    FUZZ_CHECK(knownDuplex(link.duplex));
    FUZZ_CHECK(link.speed.find('"') == std::string::npos);
    FUZZ_CHECK(kv::fuzz::contains(text, link.speed));

    const std::string speed = linkSpeedFromSysfs(text);
    FUZZ_CHECK(speed.empty() || ((speed.ends_with(" Mbps") || speed.ends_with(" Gbps")) &&
                                 speed.front() >= '1' && speed.front() <= '9'));
    FUZZ_CHECK(knownDuplex(duplexFromSysfs(text)));
    return 0;
}
