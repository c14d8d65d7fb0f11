#include "logging/log_file.h"

#include "common/text.h"
#include "logging/paths.h"

namespace kv::logging {

namespace {

// prefix + ": " + the cause's text, keeping the cause; a "%w" in the path stays text.
kv::Error wrapWithPrefix(const std::string& prefix, kv::Error cause) {
    std::string text = prefix + ": " + cause.text();
    return kv::Error::withCause(std::move(text), std::move(cause));
}

}  // namespace

FileSink::FileSink(std::intptr_t handle, std::string path, LogRotation rotation)
    : handle_(handle), path_(std::move(path)), rotation_(rotation), size_(handleSize(handle)) {}

void FileSink::write(std::string_view bytes) {
    if (open_ && size_ > 0 && size_ + bytes.size() > rotation_.maxBytes) {
        rotate();
    }
    if (open_) {
        writeHandle(handle_, bytes);
        size_ += bytes.size();
    }
}

// Failures to move the old files are ignored (the oldest may be missing); when the fresh
// file cannot be opened, later records are dropped.
void FileSink::rotate() {
    closeHandle(handle_);
    open_ = false;
    auto numbered = [this](int n) { return path_ + "." + kv::decimal(n); };
    for (int n = rotation_.keptFiles - 1; n >= 1; --n) {
        static_cast<void>(renameReplacing(numbered(n), numbered(n + 1)));
    }
    if (rotation_.keptFiles >= 1) {
        static_cast<void>(renameReplacing(path_, numbered(1)));
    }
    kv::Result<std::intptr_t> fresh = openAppend(path_);
    if (fresh.ok()) {
        handle_ = fresh.value();
        size_ = handleSize(handle_);
        open_ = true;
    }
}

void FileSink::close() {
    if (open_) {
        open_ = false;
        closeHandle(handle_);
    }
}

kv::Result<std::unique_ptr<Sink>> tryOpenLogFile(const std::string& path, LogRotation rotation) {
    const std::string dir = dirName(path, nativePathStyle());
    if (kv::Status made = makeDirAll(dir); !made.ok()) {
        return wrapWithPrefix("create log dir " + kv::quote(dir), made.error());
    }
    kv::Result<std::intptr_t> handle = openAppend(path);
    if (!handle.ok()) {
        return wrapWithPrefix("open log file " + kv::quote(path), handle.error());
    }
    return std::unique_ptr<Sink>(std::make_unique<FileSink>(handle.value(), path, rotation));
}

}  // namespace kv::logging
