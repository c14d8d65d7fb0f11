#pragma once
// The value of one record field and the field map callers pass to the logger.

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace kv::logging {

// One entry of a list of records: field name to a text, truth value or integer.
using FlatRecord = std::map<std::string, std::variant<std::string, bool, std::int64_t>>;
// A list of such records ("dns_servers": one record per server). A value made from it is
// a structured value whose plain form writes its texts bare.
using RecordList = std::vector<FlatRecord>;

// A nested value: objects and lists of texts, numbers, truth values and further objects
// and lists (an inventory's list of disks, each with its list of volumes). Never changed
// once made, so copies share it.
struct Structured {
    std::shared_ptr<const nlohmann::json> doc;
    // The plain form writes texts as they are instead of quoted (a list of flat records:
    // {address:10.0.0.53 alive:true}).
    bool bareTexts = false;
    bool operator==(const Structured& other) const;
};

class Value {
  public:
    using Storage = std::variant<std::string, bool, std::int64_t, std::uint64_t, double,
                                 std::vector<std::string>, Structured>;

    Value() : v_(std::string()) {}
    Value(const char* s) : v_(std::string(s == nullptr ? "" : s)) {}  // NOLINT
    Value(std::string s) : v_(std::move(s)) {}                        // NOLINT
    Value(std::string_view s) : v_(std::string(s)) {}                 // NOLINT
    Value(bool b) : v_(b) {}                                          // NOLINT
    template <std::signed_integral T>
    Value(T n) : v_(static_cast<std::int64_t>(n)) {}  // NOLINT
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) Value(T n) : v_(static_cast<std::uint64_t>(n)) {}  // NOLINT
    template <std::floating_point T>
    Value(T f) : v_(static_cast<double>(f)) {}                     // NOLINT
    Value(std::vector<std::string> list) : v_(std::move(list)) {}  // NOLINT
    Value(const RecordList& list);                                 // NOLINT
    Value(Structured s) : v_(std::move(s)) {}                      // NOLINT

    // A value from JSON: texts, truth values and numbers as themselves, objects and
    // lists as a Structured value.
    static Value fromJson(const nlohmann::json& j);

    const Storage& data() const { return v_; }
    // The text when the value is a text, else nullptr.
    const std::string* text() const { return std::get_if<std::string>(&v_); }

    bool operator==(const Value&) const = default;

  private:
    Storage v_;
};

// Field name to value. Ordered by the bytes of the name.
using Fields = std::map<std::string, Value>;

// The default plain form of a value: a text as it is, numbers in decimal, booleans as
// "true"/"false", lists as their elements separated by blanks inside square brackets. In
// a structured value an object reads {name:value ...} in name order and its texts are
// quoted with backslash escapes, so that a record stays on one line; a list of flat
// records writes its texts as they are.
std::string plainText(const Value& v);

// The members of a JSON object as record fields (nothing for any other JSON value).
Fields fieldsFromJson(const nlohmann::json& object);

// The plain form of a float: shortest digits that read back the same, exponent form
// below 1e-4 and from 1e21 on; "NaN", "+Inf", "-Inf".
std::string floatText(double f);

}  // namespace kv::logging
