#pragma once
// The stand-in tools of one test (standin_tool.cpp): their folder first on the search
// path (Linux) or named by the file beside the test program that the process runner
// reads instead of the system folder (Windows, platform/tool_folder_windows.h), a scratch
// folder for their answers and their record of calls, and reading that record back.
// Everything is put back when the object goes.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace kv::testsupport {

// How one stand-in was started.
struct StandinCall {
    std::string tool;  // the name it was started under, lower case, no extension
    std::vector<std::string> args;
    std::string workingDirectory;
    std::string standardInput;
    std::string window;        // Windows: "hidden" for SW_HIDE, "default", "show N"
    std::string descriptors;   // Linux: the open descriptors, "0 1 2"
    std::string logVariables;  // names of its LOG_* variables, "LOG_LEVEL LOG_OTHER"

    // The name followed by the arguments.
    std::vector<std::string> commandLine() const;
};

class Standins {
  public:
    Standins();
    ~Standins();
    Standins(const Standins&) = delete;
    Standins& operator=(const Standins&) = delete;

    // Windows: the program at `programPath` (one the test starts) takes its tools from the
    // stand-ins too, until this object goes. Elsewhere the search path already does it.
    Standins& serve(const std::string& programPath);

    // The answers of `key`: a tool's name, or the name followed by leading arguments
    // ("pktmon filter add"); the longest key that matches a call answers it.
    Standins& out(std::string_view key, std::string_view bytes);
    Standins& err(std::string_view key, std::string_view bytes);
    Standins& exit(std::string_view key, int status);
    Standins& delay(std::string_view key, std::chrono::milliseconds wait);
    // Windows: Ctrl-C to the console of the stand-in's caller, `after` its start.
    Standins& interrupts(std::string_view key, std::chrono::milliseconds after);
    // A file the stand-in leaves in its working directory.
    Standins& leaves(std::string_view key, std::string_view fileName, std::string_view bytes);
    // Forgets every answer of `key`.
    Standins& clear(std::string_view key);

    // Every start so far, in order.
    std::vector<StandinCall> calls() const;
    // The command lines of calls().
    std::vector<std::vector<std::string>> commandLines() const;

    // The stand-in's full path under the name `tool` (for runners called with a path).
    std::string program(std::string_view tool) const;
    const ScratchDir& scratch() const { return scratch_; }

  private:
    ScratchDir scratch_{"standin"};
    ScopedEnv path_;
    ScopedEnv dir_;
    std::vector<std::filesystem::path> toolFolderFiles_;
};

// The records of a calls.log, in order. Parsing stops at the first damaged record.
std::vector<StandinCall> parseStandinCalls(std::string_view log);

}  // namespace kv::testsupport
