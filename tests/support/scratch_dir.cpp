/*
 * Makes uniquely named scratch folders and converts paths to and from UTF-8, so that names do not
 * depend on the Windows code page.
 */
#include "support/scratch_dir.h"

#include <atomic>
#include <random>
#include <stdexcept>

#include "support/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kv::testsupport {

namespace fs = std::filesystem;

namespace {

unsigned long processId() {
#ifdef _WIN32
    return static_cast<unsigned long>(::GetCurrentProcessId());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace

std::string utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

fs::path fromUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

ScratchDir::ScratchDir(std::string_view label) {
    static std::atomic<unsigned> counter{0};
    // Chosen once per process, it keeps a reused process id from meeting folders left by an
    // earlier run.
    static const unsigned salt = std::random_device{}();
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        path_ = base / ("kv-" + std::string(label) + "-" + std::to_string(processId()) + "-" +
                        std::to_string(salt % 100000) + "-" + std::to_string(counter++));
        std::error_code ec;
        // False without an error means that the folder already exists; the loop then tries the
        // next counter value, so a folder is never shared.
        if (fs::create_directories(path_, ec)) {
            return;
        }
        if (ec) {
            throw std::runtime_error("cannot make scratch folder " + utf8(path_));
        }
    }
}

ScratchDir::~ScratchDir() {
    // With an error code a failed removal does not throw out of the destructor; the folder is then
    // left behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchDir::str(std::string_view name) const {
    fs::path p = name.empty() ? path_ : path_ / fromUtf8(name);
    // Turns forward slashes into backslashes on Windows.
    p.make_preferred();
    return utf8(p);
}

std::string ScratchDir::write(std::string_view name, std::string_view bytes) const {
    const fs::path file = path_ / fromUtf8(name);
    fs::create_directories(file.parent_path());
    writeFile(file, bytes);
    return str(name);
}

}  // namespace kv::testsupport
