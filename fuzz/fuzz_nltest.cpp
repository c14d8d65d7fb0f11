// Fuzzes the reading of `nltest /dsgetdc:` output. The first line of the input is the
// domain, the rest the output. A controller found is one word of the output; a full name
// completed from a short one keeps the short name in front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "netdiag/dc_rules.h"
#include "netdiag/line_scan.h"

namespace {

bool oneWord(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n\f") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::netdiag;
    const auto [domain, output] = kv::fuzz::splitFirstLine(kv::fuzz::asText(data, size));

    const kv::Result<std::string> host = dcHostFromNltest(output);
    if (host) {
        FUZZ_CHECK(oneWord(*host) && host->find('\\') == std::string::npos);
        FUZZ_CHECK(kv::fuzz::contains(output, *host));
        const std::string fqdn = fqdnFromHost(*host, domain);
        FUZZ_CHECK(fqdn.empty() || fqdn.starts_with(*host));
    } else {
        FUZZ_CHECK(host.error().code() == kDCNotParsed || host.error().code() == kLineTooLong);
    }

    const kv::Result<std::string> fqdn = dcFQDNFromNltest(output, domain);
    if (fqdn) {
        FUZZ_CHECK(fqdn->empty() || (oneWord(*fqdn) && kv::fuzz::contains(output, *fqdn)));
    } else {
        FUZZ_CHECK(fqdn.error().code() == kLineTooLong);
    }
    return 0;
}
