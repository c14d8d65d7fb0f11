/*
 * Checks that "cz" becomes "cs" while uppercase "CS" yields "en".
 */
#include "ui/i18n.h"

#include <gtest/gtest.h>

namespace kv::ui {
namespace {

TEST(CatalogTest, NormalizeLang) {
    EXPECT_EQ(normalizeLang("cz"), "cs");
    EXPECT_EQ(normalizeLang("CS"), "en");
}

}  // namespace
}  // namespace kv::ui
