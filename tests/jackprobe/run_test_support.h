#pragma once
// Helpers of the whole-run tests: the expected outputs and the banner.

#include <string>

namespace jackprobe::runtest {

// The expected output in tests/jackprobe/run_golden.
std::string golden(const std::string& name);

// The two banner lines and the empty line after them.
std::string bannerBlock();

}  // namespace jackprobe::runtest
