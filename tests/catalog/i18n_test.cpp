/*
 * Pins down how the catalog answers: which codes mean Czech, the exact texts, the fallbacks, and
 * the order and completeness of the table. Failed lookups give no error: an unrecognised language
 * reads as English, and an unknown key comes back as its own text, so a missing entry shows up on
 * screen as its key. The last two tests walk catalogEntries() itself and tie it to what tr()
 * returns.
 */
#include "catalog/i18n.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::catalog {
namespace {

// Codes are matched as they stand, with no case folding, trimming or prefix rule. "cs-CZ" is
// Czech, but "cs-cz", " cs" and "cs_CZ.UTF-8" all become English, so a locale name with an
// encoding has to be cut down before it gets here.
TEST(NormalizeLangTest, MapsOnlyTheExactCzechCodes) {
    struct Case {
        std::string code;
        std::string want;
    };
    const Case cases[] = {
        {"cs", "cs"},  {"cz", "cs"},          {"cs-CZ", "cs"}, {"cs_CZ", "cs"},
        {"CS", "en"},  {"cs-cz", "en"},       {" cs", "en"},   {"cs ", "en"},
        {"", "en"},    {"de", "en"},          {"en", "en"},    {"CZ", "en"},
        {"cs-", "en"}, {"cs_CZ.UTF-8", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageCode(normalizeLang(c.code)), c.want) << "code " << '"' << c.code << '"';
    }
}

// tr() only looks texts up: placeholders such as %d and %t come back unfilled, and the blank at
// the end of "Servers: " is part of the text.
TEST(TrTest, ExactTexts) {
    struct Case {
        std::string lang;
        std::string key;
        std::string want;
    };
    const Case cases[] = {
        {"en", "app_title", "Kelvora"},
        {"cs", "app_title", "Kelvora"},
        {"en", "diag_status_collecting", "Collecting data\u2026"},
        {"cs", "diag_status_collecting", "Zji\u0161\u0165uji stav\u2026"},
        {"en", "diag_dns_servers_prefix", "Servers: "},
        {"cs", "diag_dns_servers_prefix", "Servery: "},
        {"en", "hwconfig_mem_module_title", "Module %d \u2014 %s"},
        {"cs", "hwconfig_disk_title", "Disk %d \u2014 %s (%s)"},
        {"en", "netconfig_none", "\u2014"},
        {"cs", "netconfig_none", "\u2014"},
        {"en", "diag_identity_domain_join", "Domain joined: %t"},
        {"cs", "diag_identity_domain_join", "V dom\u00e9n\u011b: %t"},
        {"cs", "status_fail", "CHYBA"},
        {"cs", "netconfig_no_adapters",
         "Nebyly nalezeny \u017e\u00e1dn\u00e9 s\u00ed\u0165ov\u00e9 adapt\u00e9ry."},
        {"en", "device_os_key", "Operating system:"},
        {"cs", "device_os_key", "Opera\u010dn\u00ed syst\u00e9m:"},
        {"en", "copy_tooltip", "Copy"},
        {"cs", "copy_tooltip", "Kop\u00edrovat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tr(c.lang, c.key), c.want) << c.lang << " " << c.key;
    }
}

TEST(TrTest, Fallbacks) {
    // Unknown language: English.
    EXPECT_EQ(tr("de", "support_title"), "Technical Support");
    EXPECT_EQ(tr("", "hwconfig_refresh"), "Refresh");
    // "CS" counts as unknown because the case differs, so the answer is the English "Yes".
    EXPECT_EQ(tr("CS", "hwconfig_yes"), "Yes");
    // Unknown key: the key itself, in every language.
    EXPECT_EQ(tr("en", "no_such_key"), "no_such_key");
    EXPECT_EQ(tr("cs", "no_such_key"), "no_such_key");
    EXPECT_EQ(tr("xx", "no_such_key"), "no_such_key");
    // The empty key follows the same rule, which makes the result an empty text.
    EXPECT_EQ(tr("cs", ""), "");
    // Keys are case-sensitive.
    EXPECT_EQ(tr("en", "APP_TITLE"), "APP_TITLE");
}

TEST(CatalogTest, OrderAndPositions) {
    const auto entries = catalogEntries();
    // Asserted rather than expected, because the rows below index the entries directly, up to 152.
    // A new entry changes this count and every position behind it: one inserted at 100 would move
    // "netconfig_button" from 101 to 102.
    ASSERT_EQ(entries.size(), 157u);
    struct Pos {
        std::size_t index;  // zero-based
        std::string key;
    };
    const Pos positions[] = {
        {0, "app_title"},
        {1, "device_title"},
        {39, "diag_dns_servers_prefix"},
        {42, "hwconfig_button"},
        {101, "netconfig_button"},
        {125, "netconfig_none"},
        {131, "status_poor"},
        {132, "device_os_key"},
        {133, "copy_tooltip"},
        {134, "hwconfig_mem_modules_unavailable"},
        {135, "support_config_not_loaded"},
        {136, "support_config_values_replaced"},
        {145, "a11y_copy_named"},
        {152, "a11y_indicator"},
    };
    for (const Pos& p : positions) {
        EXPECT_EQ(entries[p.index].key, p.key) << "position " << p.index;
    }
}

TEST(CatalogTest, EveryKeyIsUniqueAndFoundInBothLanguages) {
    std::set<std::string_view> seen;
    for (const CatalogEntry& e : catalogEntries()) {
        // The second part of insert()'s result is false when the key was already there. The set
        // holds views, so the key texts have to outlive the loop.
        EXPECT_TRUE(seen.insert(e.key).second) << "duplicate key " << e.key;
        EXPECT_FALSE(e.en.empty()) << e.key;
        EXPECT_FALSE(e.cs.empty()) << e.key;
        // The lookup returns the row's own text, so no key is shadowed or lost.
        EXPECT_EQ(tr("en", e.key), e.en) << e.key;
        EXPECT_EQ(tr("cs", e.key), e.cs) << e.key;
    }
}

}  // namespace
}  // namespace kv::catalog
