// A small program the process runner tests start. The first argument picks what it
// does; the rest are its input.
//   echo ARGS...     every argument as "<length>:<bytes>\n" on standard output, one
//                    line on standard error, exit status 0
//   exit N           "out\n" on standard output, "err\n" on standard error, status N
//   flood N          N bytes on standard error, then N bytes on standard output
//   interleave       "o1\n", "e1\n", "o2\n" alternating output and error, flushed
//   cwd              the working directory on standard output
//   stdin            the number of bytes read from standard input until its end
//   fds              the open descriptors (Linux) as "0 1 2 ..."
//   touch PATH       creates the file PATH
// On Windows the arguments come from GetCommandLineW split by CommandLineToArgvW, so
// that the tests see exactly what Windows programs see.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string narrow(const wchar_t* wide) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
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

std::string workingDirectory() {
    wchar_t buffer[4096];
    DWORD n = ::GetCurrentDirectoryW(4096, buffer);
    return n > 0 && n < 4096 ? narrow(buffer) : std::string();
}

std::string openDescriptors() {
    return {};
}
#else
std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string workingDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return "?";
    }
    int own = ::dirfd(dir);
    std::vector<int> fds;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        int fd = std::atoi(entry->d_name);
        if (fd != own) {
            fds.push_back(fd);
        }
    }
    ::closedir(dir);
    std::string text;
    for (int fd : fds) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(fd);
    }
    return text;
}
#endif

void put(std::FILE* f, const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fflush(f);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::vector<std::string> args = arguments(argc, argv);
    if (args.size() < 2) {
        put(stderr, "usage: echo_args MODE ARGS...\n");
        return 2;
    }
    const std::string& mode = args[1];
    if (mode == "echo") {
        for (std::size_t i = 2; i < args.size(); ++i) {
            put(stdout, std::to_string(args[i].size()) + ":" + args[i] + "\n");
        }
        put(stderr, "echoed " + std::to_string(args.size() - 2) + "\n");
        return 0;
    }
    if (mode == "exit" && args.size() == 3) {
        put(stdout, "out\n");
        put(stderr, "err\n");
        return std::atoi(args[2].c_str());
    }
    if (mode == "flood" && args.size() == 3) {
        std::size_t n = std::strtoul(args[2].c_str(), nullptr, 10);
        put(stderr, std::string(n, 'e'));
        put(stdout, std::string(n, 'o'));
        return 0;
    }
    if (mode == "interleave") {
        put(stdout, "o1\n");
        put(stderr, "e1\n");
        put(stdout, "o2\n");
        return 0;
    }
    if (mode == "cwd") {
        put(stdout, workingDirectory());
        return 0;
    }
    if (mode == "stdin") {
        std::size_t total = 0;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            total += n;
        }
        put(stdout, std::to_string(total));
        return 0;
    }
    if (mode == "fds") {
        put(stdout, openDescriptors());
        return 0;
    }
    if (mode == "touch" && args.size() == 3) {
        std::FILE* f = std::fopen(args[2].c_str(), "wb");
        if (f == nullptr) {
            return 1;
        }
        std::fclose(f);
        return 0;
    }
    put(stderr, "unknown mode\n");
    return 2;
}
