// Preloaded into kelvora by its start-up test: for every LOG_* variable the program sets,
// appends "NAME THREADS" to the file named by KELVORA_SETENV_PROBE, THREADS being how
// many threads the process had at that moment. The logging settings must go into the
// environment while the program is a single thread.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int threadsOfThisProcess() {
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(dir);
    return count;
}

void record(const char* name) {
    const char* path = std::getenv("KELVORA_SETENV_PROBE");
    if (path == nullptr || *path == '\0') {
        return;
    }
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "%.200s %d\n", name, threadsOfThisProcess());
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    if (length > 0 && ::write(fd, line, static_cast<std::size_t>(length)) < 0) {
        // The test sees the missing line.
    }
    ::close(fd);
}

}  // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    using Setenv = int (*)(const char*, const char*, int);
    static const auto next = reinterpret_cast<Setenv>(::dlsym(RTLD_NEXT, "setenv"));
    if (name != nullptr && std::strncmp(name, "LOG_", 4) == 0) {
        record(name);
    }
    return next == nullptr ? -1 : next(name, value, overwrite);
}
