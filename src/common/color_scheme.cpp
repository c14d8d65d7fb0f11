/*
 * Trims and lower-cases the setting before comparing, so " Dark " picks dark, while an empty
 * setting falls through to the system's choice.
 */
#include "common/color_scheme.h"

#include "common/text.h"

namespace kv {

ColorScheme chooseColorScheme(std::string_view setting, bool systemIsDark) {
    const std::string chosen = asciiLower(trimSpace(setting));
    if (chosen == "dark") {
        return ColorScheme::dark;
    }
    if (chosen == "light") {
        return ColorScheme::light;
    }
    return systemIsDark ? ColorScheme::dark : ColorScheme::light;
}

}  // namespace kv
