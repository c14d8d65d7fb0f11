// Fuzzes the reading of `ping` output in both dialects (Windows and Linux iputils): a
// response time is never negative and is a number the output holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "netdiag/ping_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::netdiag;
    const std::string_view output = kv::fuzz::asText(data, size);
    for (auto parse : {&windowsPingMilliseconds, &linuxPingMilliseconds}) {
        const std::optional<long long> ms = parse(output);
        if (ms) {
            FUZZ_CHECK(*ms >= 0);
            FUZZ_CHECK(kv::fuzz::contains(output, std::to_string(*ms)));
        }
    }
    return 0;
}
