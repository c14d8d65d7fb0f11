/*
 * A function-local static runs WSAStartup once, even with concurrent first callers, and keeps its
 * outcome.
 */
#include "jackprobe/winsock_windows.h"

#include <winsock2.h>

namespace jackprobe {

bool ensureWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace jackprobe
