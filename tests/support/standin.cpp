#include "support/standin.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/build_paths.h"
#include "support/files.h"

namespace kv::testsupport {

namespace fs = std::filesystem;

namespace {

std::string answerFile(std::string_view key, std::string_view name) {
    return "answers/" + std::string(key) + "/" + std::string(name);
}

// Reads "<field> <length>:<bytes>\n" at `pos`; false when the text is not that.
bool readField(std::string_view log, std::size_t& pos, std::string& name, std::string& value) {
    const std::size_t blank = log.find(' ', pos);
    const std::size_t colon = log.find(':', pos);
    // The blank must come before the colon, as the length stands between them.
    if (blank == std::string_view::npos || colon == std::string_view::npos || colon < blank) {
        return false;
    }
    name = std::string(log.substr(pos, blank - pos));
    std::size_t length = 0;
    for (std::size_t i = blank + 1; i < colon; ++i) {
        if (log[i] < '0' || log[i] > '9') {
            return false;
        }
        length = length * 10 + static_cast<std::size_t>(log[i] - '0');
    }
    // The value must lie wholly inside the text and be followed by a line end. For "arg 3:a b" at
    // position 0 the colon is at 5, the value takes 6 to 8 and the line end is at 9.
    if (colon + 1 + length >= log.size() || log[colon + 1 + length] != '\n') {
        return false;
    }
    value = std::string(log.substr(colon + 1, length));
    // Skips the colon, the value and the line end: 5 + 2 + 3 = 10 in that example.
    pos = colon + 2 + length;
    return true;
}

}  // namespace

std::vector<std::string> StandinCall::commandLine() const {
    std::vector<std::string> line{tool};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

// dir_ uses the path of scratch_, so scratch_ has to be constructed before it.
Standins::Standins()
    : path_("PATH", pathWithFolderFirst(nativePath(KV_STANDIN_TOOLS_DIR))),
      dir_("KV_STANDIN_DIR", scratch_.str()) {
#ifdef _WIN32
    wchar_t self[32768] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, self, 32768);
    // 0 means failure, and a result equal to the buffer size means that the path was cut off.
    if (n > 0 && n < 32768) {
        serve(utf8(fs::path(std::wstring(self, n))));
    }
#endif
}

// These files lie beside the served programs, outside the scratch folder, so its removal would not
// take them along.
Standins::~Standins() {
    std::error_code ec;
    for (const fs::path& file : toolFolderFiles_) {
        fs::remove(file, ec);
    }
}

Standins& Standins::serve(const std::string& programPath) {
#ifdef _WIN32
    fs::path file = fromUtf8(programPath);
    // Appends to the whole file name: "panel.exe" gives "panel.exe.tool-folder".
    file += ".tool-folder";
    writeFile(file, nativePath(KV_STANDIN_TOOLS_DIR) + "\n");
    toolFolderFiles_.push_back(file);
#else
    (void)programPath;
#endif
    return *this;
}

Standins& Standins::out(std::string_view key, std::string_view bytes) {
    // For the key "ping" this is answers/ping/out; a second call replaces the first answer.
    scratch_.write(answerFile(key, "out"), bytes);
    return *this;
}

Standins& Standins::err(std::string_view key, std::string_view bytes) {
    scratch_.write(answerFile(key, "err"), bytes);
    return *this;
}

Standins& Standins::exit(std::string_view key, int status) {
    scratch_.write(answerFile(key, "exit"), std::to_string(status));
    return *this;
}

Standins& Standins::delay(std::string_view key, std::chrono::milliseconds wait) {
    scratch_.write(answerFile(key, "delay"), std::to_string(wait.count()));
    return *this;
}

Standins& Standins::interrupts(std::string_view key, std::chrono::milliseconds after) {
    scratch_.write(answerFile(key, "interrupt"), std::to_string(after.count()));
    return *this;
}

Standins& Standins::leaves(std::string_view key, std::string_view fileName,
                           std::string_view bytes) {
    // The subfolder keeps a file named "out" or "exit" apart from the answer files of those names.
    scratch_.write(answerFile(key, "files/" + std::string(fileName)), bytes);
    return *this;
}

Standins& Standins::clear(std::string_view key) {
    std::error_code ec;
    // Removes all the answers of the key; a key without any is no error. The record of calls
    // stays, as it lies outside this folder.
    fs::remove_all(scratch_.path() / "answers" / fromUtf8(key), ec);
    return *this;
}

std::vector<StandinCall> Standins::calls() const {
    // A missing log reads as empty text, so the list is empty before the first call.
    return parseStandinCalls(readFile(scratch_.path() / "calls.log"));
}

std::vector<std::vector<std::string>> Standins::commandLines() const {
    std::vector<std::vector<std::string>> lines;
    for (const StandinCall& call : calls()) {
        lines.push_back(call.commandLine());
    }
    return lines;
}

std::string Standins::program(std::string_view tool) const {
#ifdef _WIN32
    return nativePath(std::string(KV_STANDIN_TOOLS_DIR) + "/" + std::string(tool) + ".exe");
#else
    return std::string(KV_STANDIN_TOOLS_DIR) + "/" + std::string(tool);
#endif
}

// Values are skipped by their length, so line ends or the word "end" inside an argument cannot
// split a record.
std::vector<StandinCall> parseStandinCalls(std::string_view log) {
    std::vector<StandinCall> calls;
    std::size_t pos = 0;
    StandinCall call;
    std::string name;
    std::string value;
    while (pos < log.size()) {
        if (log.substr(pos, 4) == "end\n") {
            // A call is added only at its end mark, so an unfinished last record is left out.
            calls.push_back(std::move(call));
            call = {};
            pos += 4;
            continue;
        }
        if (!readField(log, pos, name, value)) {
            // Malformed or cut-off text ends the parse; the calls completed before it are kept.
            break;
        }
        if (name == "tool") {
            call.tool = value;
        } else if (name == "arg") {
            // Arguments repeat and keep their order; for the other fields the last value counts,
            // and unknown names are passed over.
            call.args.push_back(value);
        } else if (name == "cwd") {
            call.workingDirectory = value;
        } else if (name == "stdin") {
            call.standardInput = value;
        } else if (name == "window") {
            call.window = value;
        } else if (name == "fds") {
            call.descriptors = value;
        } else if (name == "logvars") {
            call.logVariables = value;
        }
    }
    return calls;
}

}  // namespace kv::testsupport
