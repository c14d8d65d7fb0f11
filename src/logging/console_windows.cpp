#include <windows.h>

#include <cstdio>

#include "logging/console.h"
#include "logging/log_file.h"

namespace kv::logging {

namespace {

// WriteFile on the standard handle: bytes go out unchanged (no CR before LF).
void writeStandardHandle(DWORD which, std::string_view bytes) {
    HANDLE h = GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        writeHandle(reinterpret_cast<std::intptr_t>(h), bytes);
    }
}

}  // namespace

void writeStdout(std::string_view bytes) {
    std::fflush(stdout);
    writeStandardHandle(STD_OUTPUT_HANDLE, bytes);
}

void writeStderr(std::string_view bytes) {
    std::fflush(stderr);
    writeStandardHandle(STD_ERROR_HANDLE, bytes);
}

LocalDateTime localDateTimeNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return LocalDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace kv::logging
