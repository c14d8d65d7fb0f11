#include "common/json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(JsonString, Escapes) {
    const struct {
        std::string in;
        std::string want;
    } cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},  // "/" stays
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
        {"\a\v", "\"\\u0007\\u000b\""},  // JSON has no short form for these two
        {"\x7f", "\"\x7f\""},            // DEL is no control to JSON
        {"<a href=\"x\">&</a>", "\"\\u003ca href=\\\"x\\\"\\u003e\\u0026\\u003c/a\\u003e\""},
        {"sep \xE2\x80\xA8 and \xE2\x80\xA9", "\"sep \\u2028 and \\u2029\""},
        {"\xE2\x80\xAA", "\"\xE2\x80\xAA\""},  // the neighbour U+202A stays
        {"ok \xC4\x8D \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"ok \xC4\x8D \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xE2\x82 end", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD end\""},  // each byte replaced
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate is invalid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.in), c.want) << c.in;
        std::string appended = "x";
        appendJsonString(appended, c.in);
        EXPECT_EQ(appended, "x" + c.want);
    }
}

}  // namespace
}  // namespace kv
