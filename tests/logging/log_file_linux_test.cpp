// Files that are not regular files, named as the log: refused at once, never blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "logging/env_guard.h"
#include "logging/log_file.h"

namespace kv::logging {
namespace {

TEST(LogFileLinuxTest, PipesAndDevicesAreRefused) {
    testing::ScratchDir dir;
    const std::string fifo = dir.str("kelvora.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        auto opened = tryOpenLogFile(path);
        ASSERT_FALSE(opened.ok()) << path;
        EXPECT_NE(opened.error().text().find("open " + path + ": "), std::string::npos)
            << opened.error().text();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace kv::logging
