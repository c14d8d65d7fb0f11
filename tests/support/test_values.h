#pragma once
// Value makers that test programs of several folders use.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/ip_address.h"

namespace kv::test_values {

// An address the test writes as text; a typo in a test fails at once.
inline IPAddress ip(std::string_view text) {
    return IPAddress::parse(text).value();
}

// "<prefix><n>" (built by appending: GCC 12 warns wrongly about "text" + std::string).
inline std::string numbered(std::string_view prefix, std::size_t n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

// The em dash the cards show for a value that is not known.
inline const std::string kEmDash = "\xE2\x80\x94";

}  // namespace kv::test_values
