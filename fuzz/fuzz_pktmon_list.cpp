// Fuzzes the reading of the packet monitor's component list. The first line of the input
// is the adapter's name, the rest the list. A component found is one word of the list
// that starts with a digit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "jackprobe/pktmon_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [name, list] = kv::fuzz::splitFirstLine(kv::fuzz::asText(data, size));
    if (name.empty()) {
        return 0;  // the adapter always has a name
    }
    const kv::Result<std::string> id = jackprobe::componentIDFromPktmonList(list, name);
    if (id) {
        FUZZ_CHECK(!id->empty() && id->front() >= '0' && id->front() <= '9');
        FUZZ_CHECK(id->find_first_of(" \t\n") == std::string::npos);
        FUZZ_CHECK(kv::fuzz::contains(list, *id));
    }
    return 0;
}
