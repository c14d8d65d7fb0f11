/*
 * Masks record fields by name. The keys become a set of lowered names, then the record is walked:
 * a matching field loses its whole value, and any other is searched for nested JSON members with
 * matching names. Nested documents are const and shared, so the search works on a copy, which
 * replaces the original only if something was masked.
 */
#include <nlohmann/json.hpp>
#include <set>

#include "common/text.h"
#include "logging/record.h"

namespace kv::logging {

namespace {

using MaskedNames = std::set<std::string, std::less<>>;

// Lowers only the name asked for, so the set must already hold lowered names, as redact ensures.
bool masked(const MaskedNames& names, std::string_view name) {
    return names.count(asciiLower(name)) != 0;
}

// Masks the members of objects at every depth, also inside lists; true when anything
// was masked.
bool redactJson(nlohmann::json& j, const MaskedNames& names) {
    bool changed = false;
    if (j.is_object()) {
        for (auto& [name, member] : j.items()) {
            if (masked(names, name)) {
                member = std::string(kRedacted);
                changed = true;
            } else {
                // The recursive call stands on the left of ||; the other way round, members after
                // the first masked one would be skipped.
                changed = redactJson(member, names) || changed;
            }
        }
    } else if (j.is_array()) {
        for (nlohmann::json& item : j) {
            changed = redactJson(item, names) || changed;
        }
    }
    return changed;
}

void redactValue(Value& value, const MaskedNames& names) {
    if (const auto* nested = std::get_if<Structured>(&value.data());
        nested != nullptr && nested->doc != nullptr) {
        // Nested values are shared between copies: mask a copy of their own.
        nlohmann::json copy = *nested->doc;
        if (redactJson(copy, names)) {
            value = Value(Structured{std::make_shared<const nlohmann::json>(std::move(copy)),
                                     nested->bareTexts});
        }
    }
}

}  // namespace

void redact(Record& record, const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return;
    }
    MaskedNames names;
    for (const std::string& k : keys) {
        std::string key = asciiLower(trimSpace(k));
        if (!key.empty()) {
            names.insert(std::move(key));
        }
    }
    // Keys made only of blanks leave nothing to match, and stopping here spares a copy of each
    // nested document.
    if (names.empty()) {
        return;
    }
    for (auto& [name, value] : record) {
        if (masked(names, name)) {
            value = std::string(kRedacted);
        } else {
            redactValue(value, names);
        }
    }
}

}  // namespace kv::logging
