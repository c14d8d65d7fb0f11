#pragma once
// What the fuzz targets share: the input as text, a first line that carries a parameter
// of the reader (an address, a name) apart from the text it reads, and the check of an
// invariant, which ends the run as a finding when it does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kv::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

struct HeadAndBody {
    std::string_view head;  // the first line, without its line feed
    std::string_view body;  // everything after it
};

inline HeadAndBody splitFirstLine(std::string_view text) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, end), text.substr(end + 1)};
}

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline bool hasLineFeed(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

[[noreturn]] inline void invariantFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace kv::fuzz

// Aborts (a finding for libFuzzer) when `condition` is false.
#define FUZZ_CHECK(condition)                                            \
    do {                                                                 \
        if (!(condition)) {                                              \
            ::kv::fuzz::invariantFailed(#condition, __FILE__, __LINE__); \
        }                                                                \
    } while (false)
