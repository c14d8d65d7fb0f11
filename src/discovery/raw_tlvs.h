#pragma once
// The raw dump of the TLV lists kept from the two frames found: every TLV with its type,
// name where known and value, bounded by the kept list.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kv::discovery {

struct RawTLVView {
    std::uint16_t type = 0;
    std::string_view name;  // empty when not known
    std::span<const std::uint8_t> value;
};

using RawTLVVisitor = std::function<void(const RawTLVView&)>;

// Every TLV of an LLDP TLV list (7-bit type, 9-bit length) in frame order; a TLV that
// would run past the list ends the walk.
void forEachLLDPTLV(std::span<const std::uint8_t> list, const RawTLVVisitor& visit);
// Every TLV of a CDP TLV list (type, length counting the 4-octet header) in frame order.
void forEachCDPTLV(std::span<const std::uint8_t> list, const RawTLVVisitor& visit);

// The octets as lower-case hexadecimal pairs with `separator` between them.
std::string hexOctets(std::span<const std::uint8_t> octets, std::string_view separator);

}  // namespace kv::discovery
