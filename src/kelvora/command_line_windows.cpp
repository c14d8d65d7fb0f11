// The desktop program is built for the window subsystem, so Windows gives it no console.
// Output redirected to a file or a pipe arrives as a standard handle; a program started
// from a console window writes into that console after attaching to it.
#include <windows.h>

#include <string>

#include "common/windows_text.h"
#include "kelvora/command_line.h"

namespace kv::app {

namespace {

std::string withCarriageReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

void writeTo(HANDLE handle, const std::string& text) {
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = toWide(text);
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &written, nullptr) ||
            written == 0) {
            return;
        }
        done += written;
    }
}

}  // namespace

void writeToStartingConsole(std::string_view text) {
    const std::string lines = withCarriageReturns(text);
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        writeTo(out, lines);
        return;
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;  // started from the desktop: there is no console to write to
    }
    HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        writeTo(console, lines);
        ::CloseHandle(console);
    }
    ::FreeConsole();
}

}  // namespace kv::app
