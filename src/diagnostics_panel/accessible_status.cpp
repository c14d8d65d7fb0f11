/*
 * Builds the spoken names of status glyphs. levelWord picks the catalog word for a level, and the
 * other two functions fill that word into a catalog pattern, so the wording around it comes from
 * the catalog as well.
 */
#include "diagnostics_panel/accessible_status.h"

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::diagnostics_panel {

using kv::catalog::fillFormat;
using kv::catalog::tr;

std::string levelWord(statusLevel level, std::string_view lang) {
    switch (level) {
        case statusGreen:
            return tr(lang, "a11y_level_green");
        case statusYellow:
            return tr(lang, "a11y_level_yellow");
        case statusRed:
            return tr(lang, "a11y_level_red");
        // Takes any value besides the three colours, so the switch returns a word for whatever
        // level it is given.
        default:
            return tr(lang, "a11y_level_unknown");
    }
}

std::string statusGlyphName(statusLevel level, std::string_view lang) {
    return fillFormat(tr(lang, "a11y_status_level"), {levelWord(level, lang)});
}

std::string indicatorName(std::string_view target, statusLevel level, std::string_view value,
                          std::string_view lang) {
    return fillFormat(tr(lang, "a11y_indicator"), {target, levelWord(level, lang), value});
}

}  // namespace kv::diagnostics_panel
