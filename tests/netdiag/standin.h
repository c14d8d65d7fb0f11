#pragma once
// Test harness for the stand-in tools (fake_tool.cpp): puts their folder first on the
// search path, tells each stand-in what to print and how to exit, and reads back the
// command lines they were started with.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include "common/environment.h"
#include "common/text.h"

namespace kv::netdiag::test {

// A path of the build machine as the program under test sees it (Wine maps "/" to Z:).
using kv::testsupport::nativePath;

class StandInTools : public ::testing::Test {
  protected:
    void SetUp() override {
        savedPath_ = getEnv("PATH");
#ifdef _WIN32
        const char sep = ';';
#else
        const char sep = ':';
#endif
        setEnv("PATH", nativePath(NETDIAG_STANDIN_DIR) + sep + savedPath_);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        logPath_ = std::string(NETDIAG_STANDIN_DIR) + "/" + info->name() + ".log";
        std::remove(logPath_.c_str());
        setEnv("KV_FAKE_LOG", nativePath(logPath_));
        for (const char* tool : {"IPCONFIG", "NLTEST", "POWERSHELL", "NETSH", "PING", "IW"}) {
            setEnv(std::string("KV_FAKE_") + tool + "_OUT", "");
            setEnv(std::string("KV_FAKE_") + tool + "_ERR", "");
            setEnv(std::string("KV_FAKE_") + tool + "_EXIT", "0");
        }
    }
    void TearDown() override {
        setEnv("PATH", savedPath_);
    }

    // TOOL in capitals: what the stand-in prints and how it exits.
    void output(const std::string& tool, const std::string& fixtureFile) {
        setEnv("KV_FAKE_" + tool + "_OUT", nativePath(fixtureFile));
    }
    void outputText(const std::string& tool, const std::string& text) {
        std::string path = std::string(NETDIAG_STANDIN_DIR) + "/" + tool + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
        std::ofstream(path, std::ios::binary) << text;
        output(tool, path);
    }
    void stderrText(const std::string& tool, const std::string& text) {
        setEnv("KV_FAKE_" + tool + "_ERR", text);
    }
    void exitCode(const std::string& tool, int code) {
        setEnv("KV_FAKE_" + tool + "_EXIT", std::to_string(code));
    }

    // Every start of a stand-in: the tool's name followed by its arguments.
    std::vector<std::vector<std::string>> calls() const {
        std::ifstream in(logPath_, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::vector<std::string>> out;
        for (std::string_view line : splitLines(text)) {
            std::vector<std::string> fields;
            for (std::string_view f : splitAll(line, "\t")) {
                fields.emplace_back(f);
            }
            out.push_back(std::move(fields));
        }
        return out;
    }

  private:
    std::string savedPath_;
    std::string logPath_;
};

}  // namespace kv::netdiag::test
