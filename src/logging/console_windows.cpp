#include <windows.h>

#include <cstdio>

#include "logging/console.h"

namespace kv::logging {

namespace {

// WriteFile on the standard handle: bytes go out unchanged (no CR before LF).
void writeAllTo(DWORD which, std::string_view bytes) {
    HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        return;
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

}  // namespace

void writeStdout(std::string_view bytes) {
    std::fflush(stdout);
    writeAllTo(STD_OUTPUT_HANDLE, bytes);
}

void writeStderr(std::string_view bytes) {
    std::fflush(stderr);
    writeAllTo(STD_ERROR_HANDLE, bytes);
}

LocalDateTime localDateTimeNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return LocalDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace kv::logging
