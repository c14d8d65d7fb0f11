#include <array>

#include "common/text.h"
#include "logging/record.h"

namespace kv::logging {

namespace {

constexpr std::array<std::string_view, 5> kFixedKeys = {"timestamp", "level", "service",
                                                        "request_id", "event"};

bool isFixedKey(std::string_view name) {
    for (std::string_view k : kFixedKeys) {
        if (k == name) {
            return true;
        }
    }
    return false;
}

std::string plainField(const Record& record, const std::string& name) {
    auto it = record.find(name);
    return it == record.end() ? std::string() : plainText(it->second);
}

}  // namespace

std::string formatTextLine(const Record& record) {
    std::string line = plainField(record, "timestamp");
    line += " level=" + plainField(record, "level");
    line += " service=" + plainField(record, "service");
    line += " request_id=" + plainField(record, "request_id");
    line += " event=" + plainField(record, "event");
    for (const auto& [name, value] : record) {
        if (isFixedKey(name)) {
            continue;
        }
        line += ' ';
        line += name;
        line += '=';
        if (const std::string* text = value.text()) {
            line += kv::quote(*text);
        } else {
            line += plainText(value);
        }
    }
    return line;
}

std::string formatLine(const Record& record, std::string_view format) {
    if (kv::equalFold(format, "json")) {
        return formatJsonLine(record);
    }
    return formatTextLine(record);
}

}  // namespace kv::logging
