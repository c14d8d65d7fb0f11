#pragma once
// The two colour schemes of the windows and how the program picks one: the setting
// KELVORA_THEME ("light" or "dark", any case) when it names one, else the system's.

#include <string_view>

namespace kv {

enum class ColorScheme { light, dark };

// `setting` is the value of KELVORA_THEME (empty when unset); "system" or any other value
// follows the system.
ColorScheme chooseColorScheme(std::string_view setting, bool systemIsDark);

}  // namespace kv
