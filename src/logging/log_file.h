#pragma once
// The log file: created with its folders when missing, always appended to, never
// truncated, written byte for byte (no line-end translation). Opened only when the path
// names a regular file (or nothing yet), never through a symbolic link or reparse point
// as its last element. Rotated at a size bound: the full file becomes "<path>.1", the
// older ones move up to "<path>.<kept>", and a fresh file is started.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"
#include "logging/sink.h"

namespace kv::logging {

// When the log file is rotated. The panel writes a record every three seconds, about
// 9.5 MB a day: a day or so per file, four files at most.
struct LogRotation {
    std::uint64_t maxBytes = 10 * 1024 * 1024;
    int keptFiles = 3;  // "<path>.1" to "<path>.3"
};

class FileSink final : public Sink {
  public:
    FileSink(std::intptr_t handle, std::string path, LogRotation rotation);
    ~FileSink() override { close(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // A line that would take the file past the bound first rotates it (a file that is
    // still empty takes the line whatever its size).
    void write(std::string_view bytes) override;
    void close() override;

  private:
    void rotate();

    std::intptr_t handle_;
    std::string path_;
    LogRotation rotation_;
    std::uint64_t size_ = 0;
    bool open_ = true;
};

// Creates the parent folder and its missing ancestors (0755), then opens `path` for
// appending, creating it (0644) when missing. Errors: "create log dir %q: %w",
// "open log file %q: %w" (also for a symbolic link, a folder, a device or a pipe).
kv::Result<std::unique_ptr<Sink>> tryOpenLogFile(const std::string& path,
                                                 LogRotation rotation = {});

// Platform side of the file (log_file_linux.cpp / log_file_windows.cpp).
kv::Status makeDirAll(const std::string& dir);
// Opens a regular file for appending without following a symbolic link or reparse point
// at the path's last element; anything but a regular file is refused.
kv::Result<std::intptr_t> openAppend(const std::string& path);
std::uint64_t handleSize(std::intptr_t handle);
// Renames `from` to `to`, replacing `to` (a link of that name is replaced, not followed).
kv::Status renameReplacing(const std::string& from, const std::string& to);
void writeHandle(std::intptr_t handle, std::string_view bytes);
void closeHandle(std::intptr_t handle);

}  // namespace kv::logging
