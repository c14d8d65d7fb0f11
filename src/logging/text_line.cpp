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

// Appends `text` with every control character escaped: the C0 characters (\n, \t and
// the other short forms, else \xNN), DEL as \x7f and the C1 characters U+0080 to
// U+009F as \uNNNN. Everything else, invalid UTF-8 included, stays as it is.
void appendEscapingControls(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            if (const std::string_view e = kv::shortEscape(byte); !e.empty()) {
                out += e;
            } else {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            }
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            const auto low = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[low >> 4];
            out += kHex[low & 0xF];
            ++i;
        } else {
            out += text[i];
        }
    }
}

std::string plainField(const Record& record, const std::string& name) {
    auto it = record.find(name);
    return it == record.end() ? std::string() : plainText(it->second);
}

// The line with the fixed fields, the names and the non-text values as they are.
std::string rawLine(const Record& record) {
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

}  // namespace

std::string formatTextLine(const Record& record) {
    std::string line = rawLine(record);
    // Text values are quoted with their escapes; the fixed fields, the names and the
    // items of lists and nested values are not, so their control characters are escaped
    // here: a value can never end the line or start a line of its own.
    std::string escaped;
    escaped.reserve(line.size());
    appendEscapingControls(escaped, line);
    return escaped;
}

std::string formatLine(const Record& record, std::string_view format) {
    if (kv::equalFold(format, "json")) {
        return formatJsonLine(record);
    }
    return formatTextLine(record);
}

}  // namespace kv::logging
