#include <set>

#include "common/text.h"
#include "logging/record.h"

namespace kv::logging {

void redact(Record& record, const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return;
    }
    std::set<std::string> masked;
    for (const std::string& k : keys) {
        std::string key = asciiLower(trimSpace(k));
        if (!key.empty()) {
            masked.insert(std::move(key));
        }
    }
    if (masked.empty()) {
        return;
    }
    for (auto& [name, value] : record) {
        if (masked.count(asciiLower(name)) != 0) {
            value = std::string(kRedacted);
        }
    }
}

}  // namespace kv::logging
