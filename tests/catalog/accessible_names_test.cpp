// The names screen readers say for copy buttons, in both languages.

#include <string_view>

#include <gtest/gtest.h>

#include "catalog/accessible_names.h"

namespace kv::catalog {
namespace {

TEST(AccessibleNamesTest, CopyButtonNamedAfterItsRowsCaption) {
    const struct {
        std::string_view lang, caption, name;
    } cases[] = {
        {"en", "Hostname:", "Copy Hostname"},
        {"cs", "Počítač:", "Kopírovat Počítač"},
        {"en", "S/N:", "Copy S/N"},
        // Blanks around the caption and more than one colon at its end.
        {"en", "  Performance / Efficiency cores: ", "Copy Performance / Efficiency cores"},
        {"en", "Outbound IP::", "Copy Outbound IP"},
        // A colon inside the caption stays.
        {"en", "Time: local", "Copy Time: local"},
        // Nothing left of the caption: the tooltip's plain word.
        {"en", "", "Copy"},
        {"cs", " : ", "Kopírovat"},
        // A language the catalog does not have speaks English.
        {"de", "Model:", "Copy Model"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copyButtonName(c.lang, c.caption), c.name) << c.lang << " \"" << c.caption << '"';
    }
}

}  // namespace
}  // namespace kv::catalog
