#pragma once
// The lines of a diagnostic report by what comes before their ": " ("Google",
// "DNS Servers", "Gateway (10.20.0.1)"), for the end-to-end runs of kelvora-cli report.

#include <map>
#include <string>
#include <string_view>

#include "common/text.h"

namespace kv::test {

inline std::map<std::string, std::string> reportLines(const std::string& report) {
    std::map<std::string, std::string> lines;
    for (std::string_view line : splitLines(report)) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string_view::npos) {
            lines.emplace(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
        }
    }
    return lines;
}

}  // namespace kv::test
