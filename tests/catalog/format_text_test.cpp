/*
 * Checks that fillFormat() replaces the verbs %s, %d, %t and %v with its arguments from left to
 * right. The arguments are ready-made texts, for %d and %t too. A table holds the edge cases, and
 * two catalog texts then show the function together with tr() and truthText().
 */
#include "catalog/format_text.h"

#include <gtest/gtest.h>

#include "catalog/i18n.h"

namespace kv::catalog {
namespace {

TEST(FillFormatTest, VerbsTakeTheArgumentsInOrder) {
    const struct {
        std::string format;
        std::vector<std::string> args;
        std::string want;
    } cases[] = {
        {"%s (%s)", {"10.0.0.53", "OK"}, "10.0.0.53 (OK)"},
        {"%s/%d", {"10.0.0.5", "24"}, "10.0.0.5/24"},
        {"Domain joined: %t", {"true"}, "Domain joined: true"},
        {"error (%v)", {"no route"}, "error (no route)"},
        {"100%% %s", {"done"}, "100% done"},
        {"%s and %s", {"one"}, "one and %s"},  // a verb without argument stays
        {"plain", {"unused"}, "plain"},        // arguments left over are ignored
        {"%x %s", {"a"}, "%x a"},              // not a verb
        {"ends in %", {}, "ends in %"},
        {"%s", {"50%s 100%%"}, "50%s 100%%"},  // arguments are not read as formats
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        std::string got;
        // The calls pass braced lists, whose length is fixed in the source, so each count needs
        // its own call. A row with three arguments would have only its first two passed on.
        switch (c.args.size()) {
            case 0:
                got = fillFormat(c.format, {});
                break;
            case 1:
                got = fillFormat(c.format, {c.args[0]});
                break;
            default:
                got = fillFormat(c.format, {c.args[0], c.args[1]});
                break;
        }
        EXPECT_EQ(got, c.want) << c.format;
    }
    // truthText() is given no language, so the Czech sentence also ends in the English word
    // "true".
    EXPECT_EQ(fillFormat(tr("cs", "diag_identity_domain_join"), {truthText(true)}),
              "V doméně: true");
    EXPECT_EQ(fillFormat(tr("en", "diag_identity_domain_join"), {truthText(false)}),
              "Domain joined: false");
}

}  // namespace
}  // namespace kv::catalog
