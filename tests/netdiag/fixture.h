#pragma once
// Captured tool output kept beside the tests (tests/netdiag/fixtures).

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace kv::netdiag::test {

inline std::string fixturePath(const std::string& name) {
    return std::string(NETDIAG_FIXTURES) + "/" + name;
}

inline std::string readFixture(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << "fixture missing: " << fixturePath(name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kv::netdiag::test
