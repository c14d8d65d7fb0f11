#pragma once
// The built-in message catalog: English and Czech texts by key.

#include <string>
#include <string_view>

namespace kv::ui {

using language = std::string;

// "cs" for exactly "cs", "cz", "cs-CZ" or "cs_CZ"; "en" for anything else.
language normalizeLang(std::string_view code);

// The text of `key` in `lang`, else in English, else the key itself.
std::string tr(std::string_view lang, std::string_view key);

}  // namespace kv::ui
