#pragma once
// The log file: created with its folders when missing, always appended to, never
// truncated, written byte for byte (no line-end translation).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"
#include "logging/sink.h"

namespace kv::logging {

class FileSink final : public Sink {
  public:
    explicit FileSink(std::intptr_t handle) : handle_(handle) {}
    ~FileSink() override { close(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(std::string_view bytes) override;
    void close() override;

  private:
    std::intptr_t handle_;
    bool open_ = true;
};

// Creates the parent folder and its missing ancestors (0755), then opens `path` for
// appending, creating it (0644) when missing. Errors: "create log dir %q: %w",
// "open log file %q: %w".
kv::Result<std::unique_ptr<Sink>> tryOpenLogFile(const std::string& path);

// Platform side of the file (log_file_linux.cpp / log_file_windows.cpp).
kv::Status makeDirAll(const std::string& dir);
kv::Result<std::intptr_t> openAppend(const std::string& path);
void writeHandle(std::intptr_t handle, std::string_view bytes);
void closeHandle(std::intptr_t handle);

}  // namespace kv::logging
