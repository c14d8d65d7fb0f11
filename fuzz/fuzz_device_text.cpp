// Fuzzes the readers of the device and identity facts that take a tool's output or a
// file: `dsregcmd /status` (Azure AD join), `realm list` (the joined domain) and
// os-release (the OS description). Every input goes to all three.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "fuzz_check.h"
#include "sysinfo/device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::sysinfo;
    const std::string_view text = kv::fuzz::asText(data, size);

    if (parseAzureAdJoined(text)) {
        FUZZ_CHECK(kv::fuzz::contains(text, "AzureAdJoined"));
    }

    const std::string domain = parseRealmList(text);
    FUZZ_CHECK(!kv::fuzz::hasLineFeed(domain) && kv::trimSpace(domain) == domain);
    FUZZ_CHECK(kv::fuzz::contains(text, domain));

    for (std::string_view key : {"PRETTY_NAME", "NAME", "ID"}) {
        const std::string value = osReleaseValue(text, key);
        FUZZ_CHECK(value.size() <= text.size() && !kv::fuzz::hasLineFeed(value));
    }
    const std::string description = formatOsDescription(text, true, " 6.1.0-18-amd64\n");
    FUZZ_CHECK(description.ends_with(", 64 bit, 6.1.0-18-amd64"));
    return 0;
}
