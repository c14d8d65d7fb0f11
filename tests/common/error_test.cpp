/*
 * Checks that errors keep their text, code and cause through wrapping, and that Result and Status
 * hold either success or an Error.
 */
#include "common/error.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ErrorTest, WrapKeepsCauseAndBuildsTheChainText) {
    Error root("access denied", "denied");
    Error mid = Error::wrap("open log file \"x\": %w", root);
    // One cause fills both %w marks; the code "denied" is then found two levels down, at `root`.
    Error top = Error::wrap("create: %w (again %w)", mid);
    EXPECT_EQ(
        top.text(),
        "create: open log file \"x\": access denied (again open log file \"x\": access denied)");
    ASSERT_NE(top.cause(), nullptr);
    EXPECT_EQ(top.cause()->text(), mid.text());
    EXPECT_TRUE(top.has("denied"));
    EXPECT_FALSE(top.has("missing"));
    // An empty code matches nothing, though `mid` and `top` were made without one.
    EXPECT_FALSE(top.has(""));
}

TEST(ErrorTest, WithCauseKeepsItsTextExactly) {
    Error root("exit status 1", "exit_status");
    // Here %w is plain text: unlike wrap, withCause puts nothing in its place.
    Error e = Error::withCause("nltest failed: exit status 1 (stderr: 100%w done)", root);
    EXPECT_EQ(e.text(), "nltest failed: exit status 1 (stderr: 100%w done)");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->text(), "exit status 1");
    EXPECT_TRUE(e.has("exit_status"));
}

TEST(ErrorTest, ResultHoldsValueOrError) {
    Result<int> good = 7;
    Result<int> bad = Error("boom");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 7);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), "boom");
    EXPECT_EQ(bad.value_or(3), 3);
    Status fine;
    Status failed = Error("nope");
    EXPECT_TRUE(fine.ok());
    EXPECT_EQ(failed.error().text(), "nope");
}

}  // namespace
}  // namespace kv
