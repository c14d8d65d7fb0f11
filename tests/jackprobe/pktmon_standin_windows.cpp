// A stand-in for the Windows packet monitor, put first on the search path by the tests.
// Every call appends one line to the file named by JACKPROBE_PKTMON_LOG:
//   <working directory>|<argument>|<argument>...
// "list" prints the file named by JACKPROBE_PKTMON_LIST; "stop" leaves a PktMon.etl;
// "etl2pcap" writes the sample capture to its -o file; "etl2txt" writes a text file.
// When the arguments start with the words of JACKPROBE_PKTMON_FAIL (blank-separated),
// it prints "stand-in failure" and exits with status 5.
// With JACKPROBE_PKTMON_INTERRUPT=<ms>, "start" also leaves a helper behind that, after
// that many milliseconds, attaches to the console of the program that ran the stand-in
// and sends it Ctrl-C, as a technician at that console would.

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/frame_builder.h"
#include "discovery/sample_frames.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? "" : v;
}

std::string currentDirectory() {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    std::string s;
    for (DWORD i = 0; i < n; ++i) {
        s += static_cast<char>(buffer[i] < 128 ? buffer[i] : '?');
    }
    return s;
}

std::string outputName(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-o") {
            return args[i + 1];
        }
    }
    return "";
}

DWORD parentProcessId() {
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

// Starts this program again, detached and with no handles inherited (so that the caller's
// wait for the stand-in's output ends), as the interrupting helper.
void leaveInterrupter(const std::string& delayMs) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string tail =
        " --send-interrupt " + std::to_string(parentProcessId()) + " " + delayMs;
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\"" + std::wstring(tail.begin(), tail.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

// The helper: Ctrl-C to every process of the console of `pid`.
int sendInterrupt(DWORD pid, DWORD delayMs) {
    Sleep(delayMs);
    FreeConsole();
    if (!AttachConsole(pid)) {
        return 1;
    }
    SetConsoleCtrlHandler(nullptr, TRUE);  // the helper itself stays
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--send-interrupt") {
        return sendInterrupt(std::stoul(args[1]), std::stoul(args[2]));
    }
    std::string line = currentDirectory();
    std::string joined;
    for (const std::string& a : args) {
        line += "|" + a;
        joined += (joined.empty() ? "" : " ") + a;
    }
    const std::string log = env("JACKPROBE_PKTMON_LOG");
    if (!log.empty()) {
        std::ofstream(log, std::ios::binary | std::ios::app) << line << "\n";
    }
    const std::string fail = env("JACKPROBE_PKTMON_FAIL");
    if (!fail.empty() && (joined == fail || joined.rfind(fail + " ", 0) == 0)) {
        std::printf("stand-in failure\r\n");
        return 5;
    }
    const std::string verb = args.empty() ? "" : args.front();
    if (verb == "start" && !env("JACKPROBE_PKTMON_INTERRUPT").empty()) {
        leaveInterrupter(env("JACKPROBE_PKTMON_INTERRUPT"));
    }
    if (verb == "list") {
        std::ifstream in(env("JACKPROBE_PKTMON_LIST"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::fwrite(text.str().data(), 1, text.str().size(), stdout);
    } else if (verb == "stop") {
        std::ofstream("PktMon.etl", std::ios::binary) << "stand-in trace";
        std::printf("Stopped.\r\n");
    } else if (verb == "etl2pcap") {
        const auto st = kv::discovery::testframes::writeCapture(
            outputName(args), kv::discovery::testframes::sampleCaptureFrames());
        if (!st.ok()) {
            std::printf("%s\r\n", st.error().text().c_str());
            return 1;
        }
        std::printf("Processed 6 packets.\r\n");
    } else if (verb == "etl2txt") {
        std::ofstream(outputName(args), std::ios::binary) << "01-00-0c-cc-cc-cc\r\n";
    } else {
        std::printf("OK\r\n");
    }
    return 0;
}
