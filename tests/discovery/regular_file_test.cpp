// Capture files are read only when they are regular files: a FIFO, a device or a pipe
// named as the capture is refused at once instead of blocking the reader.

#include "discovery/regular_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace kv::discovery {
namespace {

struct Case {
    std::string name;
    std::string path;
    std::string error;  // empty: opened
};

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    auto f = openRegularFile(c.path);
    if (c.error.empty()) {
        ASSERT_TRUE(f.ok()) << f.error().text();
        char byte = 0;
        EXPECT_EQ(std::fread(&byte, 1, 1, *f), 1u);
        EXPECT_EQ(byte, 'x');
        std::fclose(*f);
        return;
    }
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.error().text(), c.error);
}

TEST(OpenRegularFile, OnlyRegularFilesAreOpened) {
    kv::testsupport::ScratchDir scratch("regular-file");
    const std::string file = scratch.write("capture.pcapng", "x");
    const std::string missing = scratch.str("missing.pcapng");
    std::vector<Case> cases = {
        {"regular file", file, ""},
    };
#ifdef _WIN32
    // The server end of a named pipe; the capture names its client end.
    const std::string pipe = "\\\\.\\pipe\\kelvora-regular-file-test";
    HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                       4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    cases.push_back({"named pipe", pipe, "open " + pipe + ": not a regular file (a pipe)"});
    cases.push_back({"device", "NUL", "open NUL: not a regular file (a device)"});
#else
    const std::string fifo = scratch.str("fifo.pcapng");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back(
        {"FIFO without a writer", fifo, "open " + fifo + ": not a regular file (a FIFO)"});
    cases.push_back({"device", "/dev/null", "open /dev/null: not a regular file (a device)"});
    cases.push_back({"missing", missing, "open " + missing + ": No such file or directory"});
    cases.push_back(
        {"folder", scratch.str(), "open " + scratch.str() + ": not a regular file (a folder)"});
#endif
    for (const Case& c : cases) {
        check(c);
    }
#ifdef _WIN32
    ::CloseHandle(server);
    // A folder does not open for reading (the system's own message).
    auto folder = openRegularFile(scratch.str());
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().text().starts_with("open " + scratch.str() + ": "))
        << folder.error().text();
    auto absent = openRegularFile(missing);
    ASSERT_FALSE(absent.ok());
    EXPECT_TRUE(absent.error().text().starts_with("open " + missing + ": "))
        << absent.error().text();
#endif
}

}  // namespace
}  // namespace kv::discovery
