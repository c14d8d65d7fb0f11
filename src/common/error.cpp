/*
 * Builds errors that hold their cause through a shared pointer, forming a chain that has() walks
 * from the outermost error inwards.
 */
#include "common/error.h"

namespace kv {

Error Error::wrap(std::string_view format, Error cause) {
    std::string text;
    text.reserve(format.size() + cause.text().size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the format is scanned, so a "%w" inside the cause's text stays as it is.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'w') {
            text += cause.text();
            ++i;
        } else {
            text += format[i];
        }
    }
    return withCause(std::move(text), std::move(cause));
}

Error Error::withCause(std::string text, Error cause) {
    Error e(std::move(text));
    e.cause_ = std::make_shared<const Error>(std::move(cause));
    return e;
}

bool Error::has(std::string_view code) const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
        // An empty code matches nothing, so has("") is false even when an error has no code.
        if (!e->code().empty() && e->code() == code) {
            return true;
        }
    }
    return false;
}

}  // namespace kv
