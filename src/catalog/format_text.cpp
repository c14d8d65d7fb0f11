/*
 * Copies the format in one pass, so a percent sign inside an argument is never taken for a verb.
 */
#include "catalog/format_text.h"

namespace kv::catalog {

std::string fillFormat(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    const std::string_view* next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char verb = format[i + 1];
        if (verb == '%') {
            out += '%';
            ++i;
        } else if ((verb == 's' || verb == 'd' || verb == 't' || verb == 'v') &&
                   next != args.end()) {
            out += *next++;
            ++i;
        } else {
            // Only the percent sign is written here; the next round copies the character after it,
            // so "%5d" comes out unchanged and uses no argument.
            out += c;
        }
    }
    return out;
}

std::string_view truthText(bool value) {
    return value ? "true" : "false";
}

}  // namespace kv::catalog
