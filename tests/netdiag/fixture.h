/*
 * Turns a capture's bare name into a path under NETDIAG_FIXTURES and reads it.
 */
#pragma once
// Captured tool output kept beside the tests (tests/netdiag/fixtures).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"

namespace kv::netdiag::test {

inline std::string fixturePath(const std::string& name) {
    return std::string(NETDIAG_FIXTURES) + "/" + name;
}

inline std::string readFixture(const std::string& name) {
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(std::filesystem::exists(fixturePath(name))) << "fixture missing: " << name;
    return kv::testsupport::readFile(fixturePath(name));
}

}  // namespace kv::netdiag::test
