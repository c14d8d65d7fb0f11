// A stand-in for a system tool (ipconfig, nltest, powershell, netsh, ping, iw), built for
// the tests and copied under the tool's name into a folder that the tests put first on
// the search path. It appends its name and arguments to the file named by KV_FAKE_LOG
// (one line: the name, then every argument, each after a tab), prints the file named by
// KV_FAKE_<NAME>_OUT to standard output byte for byte, writes KV_FAKE_<NAME>_ERR to
// standard error and exits with KV_FAKE_<NAME>_EXIT (0 when unset).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// windows.h before shellapi.h
#include <windows.h>
// (keep this order)
#include <shellapi.h>
#endif

namespace {

std::string envOr(const std::string& name, const std::string& fallback) {
    const char* v = std::getenv(name.c_str());
    return v != nullptr ? std::string(v) : fallback;
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    // The wide command line, split by the system's rules, as UTF-8.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) {
        int len = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<std::size_t>(len > 0 ? len - 1 : 0), '\0');
        if (len > 1) {
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), len, nullptr, nullptr);
        }
        args.push_back(s);
    }
    ::LocalFree(wide);
#else
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
#endif
    return args;
}

std::string toolName(const std::string& argv0) {
    std::size_t slash = argv0.find_last_of("/\\");
    std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::vector<std::string> args = arguments(argc, argv);
    if (args.empty()) {
        return 99;
    }
    const std::string name = toolName(args[0]);
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }

    std::string logPath = envOr("KV_FAKE_LOG", "");
    if (!logPath.empty()) {
        if (std::FILE* log = std::fopen(logPath.c_str(), "ab")) {
            std::string line = lower;
            for (std::size_t i = 1; i < args.size(); ++i) {
                line += '\t';
                line += args[i];
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), log);
            std::fclose(log);
        }
    }

    std::string outPath = envOr("KV_FAKE_" + name + "_OUT", "");
    if (!outPath.empty()) {
        if (std::FILE* in = std::fopen(outPath.c_str(), "rb")) {
            char buf[4096];
            std::size_t n = 0;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
                std::fwrite(buf, 1, n, stdout);
            }
            std::fclose(in);
        }
    }
    std::string err = envOr("KV_FAKE_" + name + "_ERR", "");
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return std::atoi(envOr("KV_FAKE_" + name + "_EXIT", "0").c_str());
}
