#pragma once
// The neutral half of the WMI query facility: property values as the system delivers
// them, and the binding that fills a row record by property name. A row type names its
// fields after the WMI properties, letter for letter, and lists them once:
//
//   struct win32ComputerSystem {
//       std::string Manufacturer;
//       std::string Model;
//       static std::vector<WmiField<win32ComputerSystem>> wmiFields() {
//           return {{"Manufacturer", &win32ComputerSystem::Manufacturer},
//                   {"Model", &win32ComputerSystem::Model}};
//       }
//   };

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error.h"

namespace kv::platform {

// One property value: null, text, a signed or unsigned integer, a boolean or a list of
// texts. The system side delivers 64-bit integers as decimal text, as WMI does.
using WmiValue = std::variant<std::monostate, std::string, std::int64_t, std::uint64_t, bool,
                              std::vector<std::string>>;

// One returned object: property name → value. A property the object lacks is absent.
using WmiObject = std::map<std::string, WmiValue, std::less<>>;

// Conversion of one value into a field of the given type. Null gives the zero value;
// text goes into text; an integer, or decimal text, goes into an integer field when it
// fits its width; booleans into booleans; a text list into a text list. Anything else is
// an error naming `property`; the field then holds its zero value.
Status assignWmiValue(std::string_view property, const WmiValue& value, std::string& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, bool& field);
Status assignWmiValue(std::string_view property, const WmiValue& value,
                      std::vector<std::string>& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::uint8_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::uint16_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::uint32_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::uint64_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::int8_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::int16_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::int32_t& field);
Status assignWmiValue(std::string_view property, const WmiValue& value, std::int64_t& field);

// One field of a row type: the property name and the member it fills.
template <class Row>
struct WmiField {
    using Member = std::variant<std::string Row::*, bool Row::*, std::vector<std::string> Row::*,
                                std::uint8_t Row::*, std::uint16_t Row::*, std::uint32_t Row::*,
                                std::uint64_t Row::*, std::int8_t Row::*, std::int16_t Row::*,
                                std::int32_t Row::*, std::int64_t Row::*>;

    std::string_view name;
    Member member;
};

// The property names a row type reads, in field order.
template <class Row>
std::vector<std::string> wmiPropertyNames() {
    std::vector<std::string> names;
    for (const WmiField<Row>& f : Row::wmiFields()) {
        names.emplace_back(f.name);
    }
    return names;
}

// Fills `row` from `object`. Every field is set: a property the object lacks is absent
// and leaves its zero value (the class may not have it on every Windows release); a
// value that does not convert leaves the zero value too and is the problem returned
// (the first one).
template <class Row>
Status fillWmiRow(const WmiObject& object, Row& row) {
    Status first;
    for (const WmiField<Row>& f : Row::wmiFields()) {
        Status s = std::visit(
            [&](auto member) -> Status {
                auto& field = row.*member;
                auto it = object.find(f.name);
                if (it == object.end()) {
                    field = {};
                    return {};
                }
                return assignWmiValue(f.name, it->second, field);
            },
            f.member);
        if (!s.ok() && first.ok()) {
            first = s;
        }
    }
    return first;
}

// Replaces `rows` with one record per object, in order. Every record is filled even when
// some property is absent or does not convert; the first conversion problem is returned.
template <class Row>
Status fillWmiRows(const std::vector<WmiObject>& objects, std::vector<Row>& rows) {
    rows.clear();
    rows.reserve(objects.size());
    Status first;
    for (const WmiObject& object : objects) {
        // Filled in place: GCC 12 misjudges the member-pointer visit on a small local
        // record as reading past it.
        Status s = fillWmiRow(object, rows.emplace_back());
        if (!s.ok() && first.ok()) {
            first = s;
        }
    }
    return first;
}

}  // namespace kv::platform
