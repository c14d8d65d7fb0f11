#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "common/utf8.h"
#include "logging/record.h"

namespace kv::logging {

namespace {

// A JSON string: invalid bytes replaced one by one with U+FFFD, then nlohmann's
// standard escapes.
std::string jsonString(std::string_view s) {
    return nlohmann::json(kv::repairUtf8(s))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Numbers in plain decimal form between 1e-6 and 1e21, exponent form outside it
// ("1e-7", "1e+21").
std::string jsonFloat(double f) {
    char buf[64];
    const double a = std::fabs(f);
    const bool exponent = a != 0 && (a < 1e-6 || a >= 1e21);
    auto res = std::to_chars(buf, buf + sizeof buf, f,
                             exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string out(buf, res.ptr);
    const std::size_t n = out.size();
    if (exponent && n >= 4 && out[n - 4] == 'e' && out[n - 3] == '-' && out[n - 2] == '0') {
        out.erase(n - 2, 1);
    }
    return out;
}

template <class T>
std::string integerText(T n) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

// Appends a nested value: objects with their names in byte order (nlohmann keeps them
// so), texts and numbers written as the record's own fields are.
bool appendStructured(std::string& out, const nlohmann::json& j, std::string& err) {
    switch (j.type()) {
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, member] : j.items()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                out += jsonString(name);
                out += ':';
                if (!appendStructured(out, member, err)) {
                    return false;
                }
            }
            out += '}';
            return true;
        }
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const nlohmann::json& item : j) {
                if (!first) {
                    out += ',';
                }
                first = false;
                if (!appendStructured(out, item, err)) {
                    return false;
                }
            }
            out += ']';
            return true;
        }
        case nlohmann::json::value_t::string:
            out += jsonString(j.get_ref<const std::string&>());
            return true;
        case nlohmann::json::value_t::boolean:
            out += j.get<bool>() ? "true" : "false";
            return true;
        case nlohmann::json::value_t::number_integer:
            out += integerText(j.get<std::int64_t>());
            return true;
        case nlohmann::json::value_t::number_unsigned:
            out += integerText(j.get<std::uint64_t>());
            return true;
        case nlohmann::json::value_t::number_float: {
            const double f = j.get<double>();
            if (std::isnan(f) || std::isinf(f)) {
                err = "json: unsupported value: " + floatText(f);
                return false;
            }
            out += jsonFloat(f);
            return true;
        }
        default:
            out += "null";
            return true;
    }
}

// Appends the JSON form of v; false with `err` set when JSON cannot hold it.
bool appendValue(std::string& out, const Value& v, std::string& err) {
    struct Visitor {
        std::string& out;
        std::string& err;
        bool operator()(const std::string& s) const {
            out += jsonString(s);
            return true;
        }
        bool operator()(bool b) const {
            out += b ? "true" : "false";
            return true;
        }
        bool operator()(std::int64_t n) const {
            out += integerText(n);
            return true;
        }
        bool operator()(std::uint64_t n) const {
            out += integerText(n);
            return true;
        }
        bool operator()(double f) const {
            if (std::isnan(f) || std::isinf(f)) {
                err = "json: unsupported value: " + floatText(f);
                return false;
            }
            out += jsonFloat(f);
            return true;
        }
        bool operator()(const std::vector<std::string>& list) const {
            out += '[';
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                out += jsonString(list[i]);
            }
            out += ']';
            return true;
        }
        bool operator()(const RecordList& list) const {
            out += '[';
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                out += '{';
                bool firstField = true;
                for (const auto& [name, value] : list[i]) {
                    if (!firstField) {
                        out += ',';
                    }
                    firstField = false;
                    out += jsonString(name);
                    out += ':';
                    std::visit([this](const auto& v) { (*this)(v); }, value);
                }
                out += '}';
            }
            out += ']';
            return true;
        }
        bool operator()(const Structured& s) const {
            if (s.doc == nullptr) {
                out += "null";
                return true;
            }
            return appendStructured(out, *s.doc, err);
        }
        bool operator()(Unrepresentable) const {
            err = "json: unsupported type: func()";
            return false;
        }
    };
    return std::visit(Visitor{out, err}, v.data());
}

// "<", ">" and "&" only occur inside strings in the encoded object, so the whole line
// can be walked; U+2028 and U+2029 are escaped as well, as JSON for script contexts
// needs.
std::string escapeForHtml(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size() + 16);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (c == '\xE2' && i + 2 < encoded.size() && encoded[i + 1] == '\x80' &&
                   (encoded[i + 2] == '\xA8' || encoded[i + 2] == '\xA9')) {
            out += encoded[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string plainField(const Record& record, const std::string& name) {
    auto it = record.find(name);
    return it == record.end() ? std::string() : plainText(it->second);
}

}  // namespace

kv::Result<std::string> encodeJsonRecord(const Record& record) {
    std::string out = "{";
    std::string err;
    bool first = true;
    for (const auto& [name, value] : record) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += jsonString(name);
        out += ':';
        if (!appendValue(out, value, err)) {
            return kv::Error(err);
        }
    }
    out += '}';
    return escapeForHtml(out);
}

std::string formatJsonLine(const Record& record) {
    kv::Result<std::string> encoded = encodeJsonRecord(record);
    if (encoded.ok()) {
        return std::move(encoded).value();
    }
    return plainField(record, "timestamp") + " level=" + plainField(record, "level") +
           " service=" + plainField(record, "service") +
           " request_id=" + plainField(record, "request_id") +
           " event=" + plainField(record, "event") +
           " marshal_error=" + kv::quote(encoded.error().text());
}

}  // namespace kv::logging
