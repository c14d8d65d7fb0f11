// Fuzzes the reading of the SRV records of a DNS answer: at most as many records as the
// header announces answers, every target a name of at most 253 characters, and the
// record preferred is one with the lowest priority of those that offer the service.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "netdiag/srv_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::netdiag;
    const kv::Result<std::vector<SrvRecord>> records =
        parseSrvAnswer(std::span<const std::uint8_t>(data, size));
    if (!records) {
        return 0;
    }
    FUZZ_CHECK(size >= 12);
    const std::size_t announced = static_cast<std::size_t>(data[6]) << 8 | data[7];
    FUZZ_CHECK(records->size() <= announced);
    for (const SrvRecord& record : *records) {
        FUZZ_CHECK(record.target.size() <= 253);
    }
    const SrvRecord* best = preferredSrvRecord(*records);
    if (best == nullptr) {
        for (const SrvRecord& record : *records) {
            FUZZ_CHECK(record.target.empty());
        }
        return 0;
    }
    FUZZ_CHECK(best >= records->data() && best < records->data() + records->size());
    FUZZ_CHECK(!best->target.empty());
    for (const SrvRecord& record : *records) {
        FUZZ_CHECK(record.target.empty() || record.priority >= best->priority);
    }
    return 0;
}
