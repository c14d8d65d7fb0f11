// Starts a Windows GUI program, waits until its top-level window with a given title is
// visible, and closes that window the way its close button does (WM_CLOSE).
//
//   window_probe <title> <timeout ms> <program> [arguments...]
//
// Prints "window_ms=<n>" (from just before the program is started to the moment its
// window is visible) as soon as the window is there; the program's own output goes to
// the probe's standard error, then waits for one line (or the end)
// on standard input, so that the caller can look at the window first; then closes it and
// prints "exit_code=<n>" once the program has ended. Exit status 0 when all of that
// happened; 1 with a "failed: ..." line when the window did not appear, the program ended
// early or did not end after the close.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/windows_text.h"
#include "platform/windows_command_line.h"

namespace {

struct Search {
    DWORD processId;
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window)) {
        return TRUE;
    }
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    if (*search->title == text) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int fail(const char* what) {
    std::printf("failed: %s\n", what);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_probe <title> <timeout ms> <program> [args...]\n");
        return 2;
    }
    const std::wstring title = kv::toWide(argv[1]);
    const DWORD timeoutMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    std::wstring commandLine = kv::toWide(kv::platform::buildWindowsCommandLine(
        argv[3], std::vector<std::string>(argv + 4, argv + argc)));

    // The program's standard output and error go to the probe's standard error, so that
    // the probe's own lines stay alone on its standard output.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return fail("the program did not start");
    }
    ::CloseHandle(process.hThread);

    Search search{process.dwProcessId, &title, nullptr};
    while (search.found == nullptr) {
        ::EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            break;
        }
        if (::WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            DWORD code = 0;
            ::GetExitCodeProcess(process.hProcess, &code);
            std::printf("exit_code=%lu\n", code);
            return fail("the program ended before its window was shown");
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            ::TerminateProcess(process.hProcess, 1);
            return fail("no visible window with that title in time");
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("window_ms=%lld\n", static_cast<long long>(elapsed.count()));
    std::fflush(stdout);

    char line[64];
    static_cast<void>(std::fgets(line, sizeof line, stdin));

    ::PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        return fail("the program did not end after its window was closed");
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    std::printf("exit_code=%lu\n", code);
    return 0;
}
