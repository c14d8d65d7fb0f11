/*
 * Copies a file into a folder under the first name that is still free. keepCopy goes through the
 * candidates of keptName and lets WrittenFile::createNew claim one, so there is no separate test
 * for existence that could be outdated by the time of creation. The open file then goes to
 * copyInto, which moves the content in chunks and closes it.
 */
#include "jackprobe/kept_artifacts.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "jackprobe/written_file.h"

namespace jackprobe {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 64 * 1024;

kv::Status copyInto(WrittenFile& file, const std::string& source) {
    std::ifstream in(fs::path(source), std::ios::binary);
    if (!in) {
        return kv::Error("open " + source + ": " +
                         std::error_code(errno, std::generic_category()).message());
    }
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) {
            if (auto st = file.write(std::string_view(buffer.data(), got)); !st) {
                return st;
            }
        }
        // Only bad() means a failed read; reaching the end sets the eof and fail bits, which is
        // the normal way out.
        if (in.bad()) {
            return kv::Error("read " + source + ": read error");
        }
        // A short chunk is the last: 100 KiB arrive as 65536 and 36864 bytes. A file of exactly 64
        // KiB needs a second read, which gets 0 bytes and writes nothing.
        if (got < buffer.size()) {
            break;
        }
    }
    // The status of closing is the result, so an error reported only then still reaches the
    // caller.
    return file.close();
}

}  // namespace

std::string keptName(std::string_view name, int attempt) {
    if (attempt == 0) {
        return std::string(name);
    }
    // Only the last dot counts: at attempt 2 "a.tar.gz" becomes "a.tar-2.gz", and "trace" becomes
    // "trace-2".
    const auto dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot);
    return std::string(stem) + "-" + std::to_string(attempt) + std::string(ext);
}

kv::Result<std::string> keepCopy(const std::string& source, const std::string& dir,
                                 std::string_view name) {
    for (int attempt = 0; attempt <= kMaxKeptNameTries; ++attempt) {
        const std::string path = (fs::path(dir) / keptName(name, attempt)).string();
        auto file = WrittenFile::createNew(path);
        if (!file) {
            // Only a taken name leads to the next candidate; any other error is returned at once.
            if (file.error().has(kFileExistsCode)) {
                continue;
            }
            return file.error();
        }
        if (auto st = copyInto(*file, source); !st) {
            return st.error();
        }
        return path;
    }
    return kv::Error("no free name for " + std::string(name) + " in " + dir);
}

}  // namespace jackprobe
