/*
 * Turns field values into plain text and builds them from JSON and from record lists. Plain text
 * is chosen by the type held; nested documents are written recursively, with structuredText
 * handing containers to the object and list writers, which call it back for their items. JSON
 * texts, numbers and truth values become plain values, while the rest is kept as a document. A
 * document is complete before it goes behind a pointer to const, because copies of a value share
 * it.
 */
#include "logging/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/text.h"

namespace kv::logging {

namespace {

template <class T>
std::string integerText(T n) {
    // A 64-bit integer needs at most 20 characters, sign included, so the conversion cannot run
    // out of room.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

// Decimal exponent of the scientific form "d.ddde±XX".
int exponentOf(std::string_view scientific) {
    const auto e = scientific.find('e');
    if (e == std::string_view::npos) {
        return 0;
    }
    int exp = 0;
    std::string_view digits = scientific.substr(e + 1);
    // from_chars takes a minus sign but no plus, so "+21" would otherwise leave exp at 0.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), exp);
    return exp;
}

// "[a b c]": the items' texts separated by blanks.
template <class List, class Text>
std::string bracketed(const List& list, Text text) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += text(list[i]);
    }
    out += ']';
    return out;
}

// Declared ahead because it and the two container writers call each other.
std::string structuredText(const nlohmann::json& j, bool bareTexts);

std::string listText(const nlohmann::json& list, bool bareTexts) {
    std::string out = "[";
    for (const nlohmann::json& item : list) {
        if (out.size() > 1) {
            out += ' ';
        }
        out += structuredText(item, bareTexts);
    }
    return out + "]";
}

std::string objectText(const nlohmann::json& object, bool bareTexts) {
    std::string out = "{";
    for (const auto& [name, member] : object.items()) {
        // Each member adds at least its colon, so a length above 1 means one has been written and
        // a blank is due.
        if (out.size() > 1) {
            out += ' ';
        }
        out += name;
        out += ':';
        out += structuredText(member, bareTexts);
    }
    return out + "}";
}

std::string structuredText(const nlohmann::json& j, bool bareTexts) {
    switch (j.type()) {
        case nlohmann::json::value_t::object:
            return objectText(j, bareTexts);
        case nlohmann::json::value_t::array:
            return listText(j, bareTexts);
        case nlohmann::json::value_t::string:
            return bareTexts ? j.get<std::string>() : kv::quote(j.get_ref<const std::string&>());
        case nlohmann::json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
            return integerText(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return integerText(j.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return floatText(j.get<double>());
        // JSON null ends here.
        default:
            return "null";
    }
}

}  // namespace

bool Structured::operator==(const Structured& other) const {
    // The same document can print differently under the other setting, so the two count as
    // unequal.
    if (bareTexts != other.bareTexts) {
        return false;
    }
    // With at least one pointer null, comparing the pointers is true only when both are.
    if (doc == nullptr || other.doc == nullptr) {
        return doc == other.doc;
    }
    return *doc == *other.doc;
}

Value::Value(const RecordList& list) {
    nlohmann::json doc = nlohmann::json::array();
    for (const FlatRecord& record : list) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [name, field] : record) {
            // v has the type of the alternative held, so a bool is stored as a JSON boolean and an
            // integer as a number.
            std::visit([&object, &name](const auto& v) { object[name] = v; }, field);
        }
        doc.push_back(std::move(object));
    }
    v_ = Structured{std::make_shared<const nlohmann::json>(std::move(doc)), true};
}

Value Value::fromJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::string:
            return Value(j.get<std::string>());
        case nlohmann::json::value_t::boolean:
            return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value(j.get<std::int64_t>());
        // The JSON parser stores a non-negative integer as unsigned, so a parsed 5 does not equal
        // Value(5), which holds a signed one.
        case nlohmann::json::value_t::number_unsigned:
            return Value(j.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return Value(j.get<double>());
        // Null lands here beside objects and arrays, so it prints as null and not as an empty
        // text.
        default:
            return Value(Structured{std::make_shared<const nlohmann::json>(j), false});
    }
}

Fields fieldsFromJson(const nlohmann::json& object) {
    Fields fields;
    if (object.is_object()) {
        for (const auto& [name, member] : object.items()) {
            fields.emplace(name, Value::fromJson(member));
        }
    }
    return fields;
}

// Converts to scientific form first, since its exponent decides whether that form or the fixed one
// is returned.
std::string floatText(double f) {
    if (std::isnan(f)) {
        return "NaN";
    }
    if (std::isinf(f)) {
        return f > 0 ? "+Inf" : "-Inf";
    }
    char buf[64];
    auto sci = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    std::string scientific(buf, sci.ptr);
    const int exp = exponentOf(scientific);
    // 0.00001 has exponent -5 and stays 1e-05, while 0.0001 is written out; 1e+21 stays, while
    // 1e20 becomes 1 and twenty zeros.
    if (f != 0 && (exp < -4 || exp >= 21)) {
        return scientific;
    }
    // buf can be reused because scientific holds its own copy. The range test above also keeps the
    // result within 64 characters; 1e300 in fixed form would need 301 digits.
    auto fixed = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
}

std::string plainText(const Value& v) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t n) const { return integerText(n); }
        std::string operator()(std::uint64_t n) const { return integerText(n); }
        std::string operator()(double f) const { return floatText(f); }
        std::string operator()(const std::vector<std::string>& list) const {
            return bracketed(list, [](const std::string& item) { return item; });
        }
        std::string operator()(const Structured& s) const {
            // A default-made Structured has no document and must not be dereferenced.
            return s.doc == nullptr ? "null" : structuredText(*s.doc, s.bareTexts);
        }
    };
    return std::visit(Visitor{}, v.data());
}

}  // namespace kv::logging
