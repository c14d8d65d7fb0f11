// A stand-in for a system tool (dsregcmd on Windows, realm on Linux), put first on the
// search path by the tests. It writes its arguments, one per line, to the file named by
// KV_STANDIN_ARGS_FILE, prints KV_STANDIN_OUTPUT and exits with KV_STANDIN_EXIT.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (const char* argsFile = std::getenv("KV_STANDIN_ARGS_FILE")) {
        if (std::FILE* f = std::fopen(argsFile, "wb")) {
            for (int i = 1; i < argc; ++i) {
                std::fprintf(f, "%s\n", argv[i]);
            }
            std::fclose(f);
        }
    }
    if (const char* output = std::getenv("KV_STANDIN_OUTPUT")) {
        std::fwrite(output, 1, std::strlen(output), stdout);
    }
    std::fputs("stand-in diagnostics on standard error\n", stderr);
    const char* code = std::getenv("KV_STANDIN_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
