/*
 * Starts Winsock under a once flag and keeps the result, so concurrent first callers wait for one
 * start and a failure is never retried.
 */
#include "platform/winsock_windows.h"

#include <winsock2.h>

#include <mutex>

#include "platform/windows_text.h"

namespace kv::platform {

Status startWinsock() {
    static std::once_flag once;
    static int startError = 0;
    std::call_once(once, [] {
        WSADATA data;
        startError = ::WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (startError != 0) {
        return Error("WSAStartup: " + windowsErrorText(static_cast<DWORD>(startError)));
    }
    return {};
}

}  // namespace kv::platform
