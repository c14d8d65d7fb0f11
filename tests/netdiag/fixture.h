#pragma once
// Captured tool output kept beside the tests (tests/netdiag/fixtures), and the fixture of
// the tests that run the tools as stand-ins.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/standin.h"

namespace kv::netdiag::test {

inline std::string fixturePath(const std::string& name) {
    return std::string(NETDIAG_FIXTURES) + "/" + name;
}

inline std::string readFixture(const std::string& name) {
    EXPECT_TRUE(std::filesystem::exists(fixturePath(name))) << "fixture missing: " << name;
    return kv::testsupport::readFile(fixturePath(name));
}

// Every test of this fixture has the stand-in tools first on the search path.
class StandInTools : public ::testing::Test {
  protected:
    kv::testsupport::Standins standins;
};

}  // namespace kv::netdiag::test
