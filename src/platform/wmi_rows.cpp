/*
 * Turns one WMI property value into one typed field, with an overload for each field type a row
 * record may use. The overloads share one pattern: the field is first set to its zero value, null
 * then returns success, a matching alternative is stored, and what is left over becomes an error
 * naming the property. Because the zeroing comes first, an error return never leaves an old value
 * behind. The integer overloads all go through one template, which also reads decimal text and
 * checks the range before it narrows.
 */
#include "platform/wmi_rows.h"

#include <charconv>
#include <limits>
#include <type_traits>

#include "common/text.h"

namespace kv::platform {

namespace {

Error conversionError(std::string_view property, std::string_view what) {
    return Error("wmi: property " + quote(property) + ": " + std::string(what));
}

// The case numbers are the positions of the alternatives in WmiValue, so reordering that variant
// means renumbering here. Cases 2 and 3 are its signed and unsigned 64-bit integers, which the
// error message does not tell apart.
const char* kindOf(const WmiValue& value) {
    switch (value.index()) {
        case 0:
            return "null";
        case 1:
            return "text";
        case 2:
        case 3:
            return "integer";
        case 4:
            return "boolean";
        default:
            return "text list";
    }
}

Error mismatch(std::string_view property, const WmiValue& value, std::string_view fieldKind) {
    return conversionError(property, std::string("cannot store ") + kindOf(value) + " in " +
                                         std::string(fieldKind) + " field");
}

// Decimal text, optionally signed, nothing else (no blanks, no hex).
template <class Int>
bool parseDecimal(std::string_view text, Int& out) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is skipped by hand. The
    // check after it refuses a lone "+" and also "+-5", which would otherwise be read as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-') {
            return false;
        }
    }
    auto [ptr, ec] = std::from_chars(begin, end, out, 10);
    // Success needs the whole text consumed: for "12 MB" from_chars stops after the 2 without an
    // error, and only the pointer check refuses it.
    return ec == std::errc() && ptr == end;
}

template <class Int>
Status assignInteger(std::string_view property, const WmiValue& value, Int& field) {
    static_assert(std::is_integral_v<Int>);
    field = 0;
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    auto outOfRange = [&](std::string_view shown) {
        return conversionError(
            property, std::string(shown) + " does not fit a " + decimal(sizeof(Int) * 8) +
                          (std::is_signed_v<Int> ? "-bit signed" : "-bit unsigned") + " field");
    };
    if (const auto* v = std::get_if<std::int64_t>(&value)) {
        // std::in_range compares by value across signedness: -1 is refused for an unsigned field
        // and 300 for an 8-bit one, where the cast alone would store 4294967295 in 32 bits, or 44
        // in 8.
        if (!std::in_range<Int>(*v)) {
            return outOfRange(decimal(*v));
        }
        field = static_cast<Int>(*v);
        return {};
    }
    if (const auto* v = std::get_if<std::uint64_t>(&value)) {
        if (!std::in_range<Int>(*v)) {
            return outOfRange(std::to_string(*v));
        }
        field = static_cast<Int>(*v);
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // Wide integers arrive as decimal text. Parse at full width, then check the field.
        if constexpr (std::is_signed_v<Int>) {
            std::int64_t parsed = 0;
            if (!parseDecimal(*text, parsed)) {
                return conversionError(property, quote(*text) + " is not a decimal number");
            }
            if (!std::in_range<Int>(parsed)) {
                return outOfRange(*text);
            }
            field = static_cast<Int>(parsed);
        } else {
            std::uint64_t parsed = 0;
            // from_chars accepts no minus sign for an unsigned type, so text with one is parsed as
            // signed. "-0" leaves `parsed` at 0 and passes the check below, while "-5" is reported
            // as out of range, not as malformed.
            if (!text->empty() && text->front() == '-') {
                // "-0" is still zero; any other negative number does not fit.
                std::int64_t negative = 0;
                if (!parseDecimal(*text, negative)) {
                    return conversionError(property, quote(*text) + " is not a decimal number");
                }
                if (negative != 0) {
                    return outOfRange(*text);
                }
            } else if (!parseDecimal(*text, parsed)) {
                return conversionError(property, quote(*text) + " is not a decimal number");
            }
            if (!std::in_range<Int>(parsed)) {
                return outOfRange(*text);
            }
            field = static_cast<Int>(parsed);
        }
        return {};
    }
    return mismatch(property, value, "an integer");
}

}  // namespace

Status assignWmiValue(std::string_view property, const WmiValue& value, std::string& field) {
    field.clear();
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        field = *text;
        return {};
    }
    return mismatch(property, value, "a text");
}

Status assignWmiValue(std::string_view property, const WmiValue& value, bool& field) {
    field = false;
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        field = *b;
        return {};
    }
    return mismatch(property, value, "a boolean");
}

Status assignWmiValue(std::string_view property, const WmiValue& value,
                      std::vector<std::string>& field) {
    field.clear();
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
        field = *list;
        return {};
    }
    return mismatch(property, value, "a text list");
}

// The header declares plain overloads, so each integer type needs a definition of its own; the
// macro writes one that forwards to the template.
#define KV_WMI_ASSIGN_INTEGER(Type)                                                        \
    Status assignWmiValue(std::string_view property, const WmiValue& value, Type& field) { \
        return assignInteger(property, value, field);                                      \
    }
KV_WMI_ASSIGN_INTEGER(std::uint8_t)
KV_WMI_ASSIGN_INTEGER(std::uint16_t)
KV_WMI_ASSIGN_INTEGER(std::uint32_t)
KV_WMI_ASSIGN_INTEGER(std::uint64_t)
KV_WMI_ASSIGN_INTEGER(std::int8_t)
KV_WMI_ASSIGN_INTEGER(std::int16_t)
KV_WMI_ASSIGN_INTEGER(std::int32_t)
KV_WMI_ASSIGN_INTEGER(std::int64_t)
#undef KV_WMI_ASSIGN_INTEGER

}  // namespace kv::platform
