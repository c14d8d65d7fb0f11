#include <poll.h>
#include <sys/stat.h>

#include <csignal>

#include "jackprobe/output_check.h"
#include "jackprobe/standard_streams.h"

namespace jackprobe {

namespace {

void ignoreClosedPipe(int) {}

}  // namespace

// Linux streams have no text mode.
void useBinaryStandardStreams() {}

void letClosedPipesFailWrites() {
    struct sigaction action {};
    action.sa_handler = ignoreClosedPipe;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

// A pipe or socket without a reader polls as an error condition.
bool readerHasGone(std::FILE* f) {
    const int fd = ::fileno(f);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        return false;
    }
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace jackprobe
