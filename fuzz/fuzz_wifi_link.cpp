// Fuzzes the readers of a Wi-Fi link's SSID and receive rate: `netsh wlan show
// interfaces` (Windows) and `iw dev <if> link` (Linux). What they give is text of one
// line of the output, trimmed; iw's rate is a decimal number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "fuzz_check.h"
#include "netdiag/link_tools.h"

namespace {

void checkValue(std::string_view output, const std::string& value) {
    FUZZ_CHECK(!kv::fuzz::hasLineFeed(value));
    FUZZ_CHECK(kv::trimSpace(value) == value);
    FUZZ_CHECK(kv::fuzz::contains(output, value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::netdiag;
    const std::string_view output = kv::fuzz::asText(data, size);
    for (auto parse : {&parseNetshInterfaces, &parseIwLink}) {
        const WifiLink link = parse(output);
        checkValue(output, link.ssid);
        checkValue(output, link.receiveRate);
    }
    const std::string rate = parseIwLink(output).receiveRate;
    FUZZ_CHECK(rate.find_first_not_of("0123456789.") == std::string::npos);
    return 0;
}
