/*
 * Encodes a log record as one JSON object and adds no line end. formatJsonLine calls
 * encodeJsonRecord, which walks the fields in the record's own order and hands each value to
 * appendValue; nested documents go on to the recursive appendStructured. The append functions
 * share one output string and report failure through a bool and an error text. Only a NaN or an
 * infinity makes them fail; the partial JSON is then dropped and a plain key=value line is
 * returned instead.
 */
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/json_string.h"
#include "common/text.h"
#include "logging/record.h"

namespace kv::logging {

namespace {

// Numbers in plain decimal form between 1e-6 and 1e21, exponent form outside it
// ("1e-7", "1e+21").
std::string jsonFloat(double f) {
    // Ample for both forms: the fixed one has at most 21 integer digits, or about 25 characters
    // below 1, so the error code of to_chars is not checked.
    char buf[64];
    const double a = std::fabs(f);
    // Zero is below 1e-6 too; without the first test it would be written as 0e+00.
    const bool exponent = a != 0 && (a < 1e-6 || a >= 1e21);
    auto res = std::to_chars(buf, buf + sizeof buf, f,
                             exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string out(buf, res.ptr);
    const std::size_t n = out.size();
    // to_chars writes at least two exponent digits. In "1e-07" n is 5, so 'e', '-' and '0' sit at
    // 1, 2 and 3, and erasing index 3 gives "1e-7". "1e-100" does not match, and positive
    // exponents start at 21, so they have no zero to drop.
    if (exponent && n >= 4 && out[n - 4] == 'e' && out[n - 3] == '-' && out[n - 2] == '0') {
        out.erase(n - 2, 1);
    }
    return out;
}

// Appends a float; false with `err` set for NaN and the infinities, which JSON has no
// number for. `err` is the text the fallback line carries after marshal_error=.
bool appendFloat(std::string& out, double f, std::string& err) {
    if (std::isnan(f) || std::isinf(f)) {
        err = "no JSON number for " + floatText(f);
        return false;
    }
    out += jsonFloat(f);
    return true;
}

template <class T>
std::string integerText(T n) {
    // A 64-bit integer needs at most 20 characters, sign included, so the conversion cannot run
    // out of room.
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
                // A failure deep in the document is passed up at once. The output then ends in the
                // middle of an object, so the caller must discard it.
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
        // Kept apart from the signed case so that values above 9223372036854775807 are not forced
        // through int64_t.
        case nlohmann::json::value_t::number_unsigned:
            out += integerText(j.get<std::uint64_t>());
            return true;
        case nlohmann::json::value_t::number_float:
            return appendFloat(out, j.get<double>(), err);
        // Covers JSON null and also the library's binary and discarded kinds, which have no JSON
        // text of their own.
        default:
            out += "null";
            return true;
    }
}

// Appends the JSON form of v; false with `err` set when JSON cannot hold it.
bool appendValue(std::string& out, const Value& v, std::string& err) {
    // std::visit picks the overload for the type held by the Value, so a new alternative there
    // needs an overload here. The members are references, which lets const overloads append to the
    // caller's strings.
    struct Visitor {
        std::string& out;
        std::string& err;
        bool operator()(const std::string& s) const {
            kv::appendJsonString(out, s);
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
        bool operator()(double f) const { return appendFloat(out, f, err); }
        bool operator()(const std::vector<std::string>& list) const {
            out += '[';
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                kv::appendJsonString(out, list[i]);
            }
            out += ']';
            return true;
        }
        bool operator()(const Structured& s) const {
            // A Structured may hold no document; it becomes null rather than being dereferenced.
            if (s.doc == nullptr) {
                out += "null";
                return true;
            }
            return appendStructured(out, *s.doc, err);
        }
    };
    return std::visit(Visitor{out, err}, v.data());
}

// A missing field gives empty text, so the fallback line keeps the key with nothing after its '='.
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
        kv::appendJsonString(out, name);
        out += ':';
        if (!appendValue(out, value, err)) {
            return kv::Error(err);
        }
    }
    out += '}';
    return out;
}

std::string formatJsonLine(const Record& record) {
    kv::Result<std::string> encoded = encodeJsonRecord(record);
    if (encoded.ok()) {
        return std::move(encoded).value();
    }
    // Only these five fields survive in the fallback; the event's other fields are left out. The
    // cause is quoted because it contains spaces.
    return plainField(record, "timestamp") + " level=" + plainField(record, "level") +
           " service=" + plainField(record, "service") +
           " request_id=" + plainField(record, "request_id") +
           " event=" + plainField(record, "event") +
           " marshal_error=" + kv::quote(encoded.error().text());
}

}  // namespace kv::logging
