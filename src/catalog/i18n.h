#pragma once
// The built-in message catalog: English and Czech texts by key.

#include <span>
#include <string>
#include <string_view>

namespace kv::catalog {

using language = std::string;

// "cs" for exactly "cs", "cz", "cs-CZ" or "cs_CZ"; "en" for anything else. The
// comparison is byte-exact: no trimming, no case folding.
language normalizeLang(std::string_view code);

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
