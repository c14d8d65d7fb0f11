#pragma once
// One run of jackprobe from its arguments to its exit status: options, banner, capture
// or named file, decoding, report or JSON, the optional wait, the capture folder.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "jackprobe/capture.h"
#include "platform/tool.h"

namespace jackprobe {

using CommandRunner = std::function<kv::platform::ToolRun(
    const std::string& dir, const std::string& name, const std::vector<std::string>& args)>;

// What a run reads and writes, so that a test can run it in-process.
struct RunEnvironment {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
    CaptureFunction capture = runCapture;
    CommandRunner runCommand = runCaptureTool;  // the text dump of the trace
};

// Runs with the arguments after the program name and returns the exit status:
// 0 after a complete run, 1 on a failure, 2 on a command-line error.
int run(const std::vector<std::string>& args, const RunEnvironment& env = {});

// The two banner lines.
void printBanner(std::FILE* out);

}  // namespace jackprobe
