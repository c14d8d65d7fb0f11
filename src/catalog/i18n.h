#pragma once
// The built-in message catalog: English and Czech texts by key.

#include <span>
#include <string>
#include <string_view>

namespace kv::catalog {

// The catalog's two languages.
enum class language { en, cs };

// Czech for exactly "cs", "cz", "cs-CZ" or "cs_CZ"; English for anything else. The
// comparison is byte-exact: no trimming, no case folding.
language normalizeLang(std::string_view code);

// The language's code, "en" or "cs": what tr() and the window's builders are given.
std::string_view languageCode(language lang);

// The text of `key` in `lang`, else in English, else the key itself. Safe to call from
// any thread; the catalog never changes once built.
std::string tr(std::string_view lang, std::string_view key);

// One row of the catalog: a key with its English and Czech texts (UTF-8).
struct CatalogEntry {
    std::string_view key;
    std::string_view en;
    std::string_view cs;
};

// Every row of the catalog, in catalog order.
std::span<const CatalogEntry> catalogEntries();

}  // namespace kv::catalog
