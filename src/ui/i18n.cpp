/*
 * Maps language codes to "cs" or "en" and looks texts up in a table that is built on the first
 * call of tr and only read afterwards.
 */
#include "ui/i18n.h"

// Catalog table: filled with every key by the catalog work.
#include <map>

namespace kv::ui {

language normalizeLang(std::string_view code) {
    if (code == "cs" || code == "cz" || code == "cs-CZ" || code == "cs_CZ") {
        return "cs";
    }
    return "en";
}

std::string tr(std::string_view lang, std::string_view key) {
    static const std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
        translations = {{"en", {{"app_title", "Kelvora"}}}, {"cs", {{"app_title", "Kelvora"}}}};
    if (auto l = translations.find(lang); l != translations.end()) {
        if (auto t = l->second.find(key); t != l->second.end()) {
            return t->second;
        }
    }
    // Reached for an unknown language or a key its table lacks: "de" with "app_title" gives the
    // English "Kelvora".
    if (auto t = translations.at("en").find(key); t != translations.at("en").end()) {
        return t->second;
    }
    return std::string(key);
}

}  // namespace kv::ui
