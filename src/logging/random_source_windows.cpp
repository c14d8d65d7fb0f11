/*
 * Fills the buffer with one call to the system's preferred generator.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "logging/random_source.h"

namespace kv::logging {

bool fillRandom(std::span<std::uint8_t> out) {
    // The length goes in as a 32-bit ULONG; the cast would cut a larger size and leave bytes
    // unfilled.
    if (out.size() > 0xFFFFFFFFu) {
        return false;
    }
    const NTSTATUS st = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return st >= 0;
}

}  // namespace kv::logging
