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

// The exit status of a run whose standard output was closed by its reader (a pipe into
// "head"): the run ends quietly, its temporary folder removed, with the status a shell
// gives a program that the closed pipe's signal ends.
inline constexpr int kClosedOutputStatus = 141;

// Runs with the arguments after the program name and returns the exit status:
// 0 after a complete run, 1 on a failure (also output that cannot be written, said as
// "jackprobe: cannot write the output: <cause>"), 2 on a command-line error,
// kClosedOutputStatus when the reader of standard output went away, and
// kInterruptedStatus for an interrupted capture.
int run(const std::vector<std::string>& args, const RunEnvironment& env = {});

// The two banner lines.
void printBanner(std::FILE* out);

}  // namespace jackprobe
