/*
 * Captures up to 48 return addresses and writes the symbol text for each, or "?" when there is
 * none.
 */
#include <execinfo.h>

#include <cstdlib>

#include "logging/stack_trace.h"

namespace kv::logging {

std::string currentStackTrace() {
    void* frames[48];
    const int n = ::backtrace(frames, 48);
    if (n <= 0) {
        return {};
    }
    char** names = ::backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is this function.
    for (int i = 1; i < n; ++i) {
        if (!out.empty()) {
            out += '\n';
        }
        out += (names != nullptr && names[i] != nullptr) ? names[i] : "?";
    }
    // The array and its strings are one allocation, so a single free releases both; null is
    // allowed.
    std::free(names);
    return out;
}

}  // namespace kv::logging
