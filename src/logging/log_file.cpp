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

void FileSink::write(std::string_view bytes) {
    if (open_) {
        writeHandle(handle_, bytes);
    }
}

void FileSink::close() {
    if (open_) {
        open_ = false;
        closeHandle(handle_);
    }
}

kv::Result<std::unique_ptr<Sink>> tryOpenLogFile(const std::string& path) {
    const std::string dir = dirName(path, nativePathStyle());
    if (kv::Status made = makeDirAll(dir); !made.ok()) {
        return wrapWithPrefix("create log dir " + kv::quote(dir), made.error());
    }
    kv::Result<std::intptr_t> handle = openAppend(path);
    if (!handle.ok()) {
        return wrapWithPrefix("open log file " + kv::quote(path), handle.error());
    }
    return std::unique_ptr<Sink>(std::make_unique<FileSink>(handle.value()));
}

}  // namespace kv::logging
