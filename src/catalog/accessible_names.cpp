/*
 * Trims a row's caption and sets it into the catalog's copy text. A caption of nothing but blanks
 * and colons trims to nothing and gets the plain tooltip.
 */
#include "catalog/accessible_names.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::catalog {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string captionName(std::string_view caption) {
    while (!caption.empty() && isBlank(caption.front())) {
        caption.remove_prefix(1);
    }
    // Blanks and colons go in any mix: "Host : " gives "Host".
    while (!caption.empty() && (isBlank(caption.back()) || caption.back() == ':')) {
        caption.remove_suffix(1);
    }
    return std::string(caption);
}

std::string copyButtonName(std::string_view lang, std::string_view caption) {
    const std::string name = captionName(caption);
    if (name.empty()) {
        return tr(lang, "copy_tooltip");
    }
    return fillFormat(tr(lang, "a11y_copy_named"), {name});
}

}  // namespace kv::catalog
