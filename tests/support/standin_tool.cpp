// The stand-in for every system tool the tests replace (ping, ipconfig, nltest,
// powershell, netsh, dsregcmd, pktmon, iw, realm, ...). The build copies it under each
// tool's name into one folder, which the tests put first on the search path.
//
// Everything it does is laid down in the folder named by KV_STANDIN_DIR:
// - it appends a record of its start to calls.log: its name (without folder and
//   extension, lower case), its arguments, its working directory, what it read from
//   standard input until its end, how its window was asked to show (Windows) and its
//   open descriptors (Linux) and the names of its environment variables that start with
//   "LOG_" (in the environment's order, blank-separated). Each field is written as
//   "<field> <length>:<bytes>\n", the record ends with "end\n".
// - it answers from the folder answers/<key>, where the key is its name followed by its
//   leading arguments, separated by blanks; the longest key that has a folder wins
//   ("pktmon filter add" before "pktmon"). In that folder, every file is optional:
//   delay (milliseconds to wait first), files/ (copied into the working directory),
//   err (written to standard error), out (written to standard output after it) and
//   exit (the exit status, 0 when absent).
// - Windows: when that folder holds interrupt (milliseconds), it leaves a detached helper
//   behind that, after that long, attaches to the console of the program that started
//   the stand-in and sends it Ctrl-C, as a technician at that console would.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
std::string narrow(const wchar_t* wide, int length = -1) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    if (length < 0) {
        out.pop_back();  // the terminating zero
    }
    return out;
}

std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        args.push_back(narrow(wide[i]));
    }
    ::LocalFree(wide);
    return args;
}

std::string environment(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? narrow(buffer, static_cast<int>(n)) : std::string();
}

std::string windowState() {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    ::GetStartupInfoW(&info);
    if ((info.dwFlags & STARTF_USESHOWWINDOW) == 0) {
        return "default";
    }
    return info.wShowWindow == SW_HIDE ? "hidden" : "show " + std::to_string(info.wShowWindow);
}

std::string openDescriptors() {
    return {};
}

std::string logVariables() {
    std::string names;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) {
        return names;
    }
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::string text = narrow(entry);
        if (text.rfind("LOG_", 0) == 0) {
            if (!names.empty()) {
                names += ' ';
            }
            names.append(text, 0, text.find('='));
        }
    }
    ::FreeEnvironmentStringsW(block);
    return names;
}

DWORD parentProcessId() {
    const DWORD self = ::GetCurrentProcessId();
    DWORD parent = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    ::CloseHandle(snapshot);
    return parent;
}

// Starts this program again, detached and with no handles inherited (so that the
// caller's wait for the stand-in's output ends), as the interrupting helper.
void leaveInterrupter(long delayMs) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string tail =
        " --send-interrupt " + std::to_string(parentProcessId()) + " " + std::to_string(delayMs);
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\"" + std::wstring(tail.begin(), tail.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                         nullptr, nullptr, &si, &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

// The helper: Ctrl-C to every process of the console of `pid`.
int sendInterrupt(DWORD pid, DWORD delayMs) {
    ::Sleep(delayMs);
    ::FreeConsole();
    if (!::AttachConsole(pid)) {
        return 1;
    }
    ::SetConsoleCtrlHandler(nullptr, TRUE);  // the helper itself stays
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 1;
}

void appendToFile(const fs::path& path, const std::string& bytes) {
    HANDLE file =
        ::CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}
#else
std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string windowState() {
    return {};
}

std::string logVariables() {
    std::string names;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string text = *e;
        if (text.rfind("LOG_", 0) == 0) {
            if (!names.empty()) {
                names += ' ';
            }
            names.append(text, 0, text.find('='));
        }
    }
    return names;
}

std::string openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return "?";
    }
    const int own = ::dirfd(dir);
    std::vector<int> fds;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
            fds.push_back(std::atoi(entry->d_name));
        }
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    std::string text;
    for (int fd : fds) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(fd);
    }
    return text;
}

// One write with O_APPEND: records of stand-ins running at once do not mix.
void appendToFile(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    (void)written;
    ::close(fd);
}
#endif

fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string text(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string readAll(std::FILE* in) {
    std::string data;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        data.append(buffer, n);
    }
    return data;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void field(std::string& record, const char* name, const std::string& value) {
    record += name;
    record += ' ' + std::to_string(value.size()) + ':' + value + '\n';
}

std::string toolName(const std::string& argv0) {
    std::string name = text(pathOf(argv0).stem());
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// The answer folder of the longest key that has one; empty when none does.
fs::path answerFolder(const fs::path& dir, const std::vector<std::string>& words) {
    for (std::size_t n = words.size(); n > 0; --n) {
        std::string key;
        for (std::size_t i = 0; i < n; ++i) {
            key += (i == 0 ? "" : " ") + words[i];
        }
        std::error_code ec;
        const fs::path candidate = dir / "answers" / pathOf(key);
        if (key.find_first_of("/\\:*?\"<>|") == std::string::npos &&
            fs::is_directory(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

void put(std::FILE* f, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const std::string dirText = environment(L"KV_STANDIN_DIR");
#else
    const std::string dirText = environment("KV_STANDIN_DIR");
#endif
    const std::vector<std::string> args = arguments(argc, argv);
#ifdef _WIN32
    if (args.size() == 4 && args[1] == "--send-interrupt") {
        return sendInterrupt(std::stoul(args[2]), std::stoul(args[3]));
    }
#endif
    if (dirText.empty() || args.empty()) {
        put(stderr, "stand-in: KV_STANDIN_DIR is not set\n");
        return 98;
    }
    const fs::path dir = pathOf(dirText);
    std::vector<std::string> words = args;
    words[0] = toolName(args[0]);

    std::string record;
    field(record, "tool", words[0]);
    for (std::size_t i = 1; i < args.size(); ++i) {
        field(record, "arg", args[i]);
    }
    std::error_code ec;
    field(record, "cwd", text(fs::current_path(ec)));
    field(record, "stdin", readAll(stdin));
    field(record, "window", windowState());
    field(record, "fds", openDescriptors());
    field(record, "logvars", logVariables());
    record += "end\n";
    appendToFile(dir / "calls.log", record);

    const fs::path answer = answerFolder(dir, words);
    if (answer.empty()) {
        return 0;
    }
    if (fs::exists(answer / "delay", ec)) {
        const long ms = std::atol(readFile(answer / "delay").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
#ifdef _WIN32
    if (fs::exists(answer / "interrupt", ec)) {
        leaveInterrupter(std::atol(readFile(answer / "interrupt").c_str()));
    }
#endif
    if (fs::is_directory(answer / "files", ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(answer / "files", ec)) {
            fs::copy_file(e.path(), fs::current_path(ec) / e.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
        }
    }
    put(stderr, readFile(answer / "err"));
    put(stdout, readFile(answer / "out"));
    return std::atoi(readFile(answer / "exit").c_str());
}
