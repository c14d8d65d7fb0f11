#pragma once
// The system's handler for mailto: addresses: on Windows `rundll32
// url.dll,FileProtocolHandler <url>` with no window, elsewhere `xdg-open <url>`. It is
// started from the search path with the address as one argument, never through a shell.
//
// How long an address the handler takes:
// - Windows: the handler's command line (the program's full path in quotes, a blank,
//   "url.dll,FileProtocolHandler", a blank, the address) is limited by CreateProcess to
//   32767 characters with its terminating NUL. The full path is allowed MAX_PATH (260)
//   characters; the address is percent-encoded ASCII, so it is never quoted. The shell
//   then hands the address to the mail program on a command line of its own, under the
//   same limit; a mail program may still cut a long body shorter, which nothing here can
//   see.
// - Linux: xdg-open receives the address as one argument of execve, and hands it on
//   the same way; the kernel limits one argument to MAX_ARG_STRLEN (32 pages of 4 KiB,
//   131072 bytes with the NUL). All arguments and the environment together must also
//   fit ARG_MAX (a quarter of the stack limit, 2 MiB with the usual 8 MiB stack), which
//   one address of that size leaves room for.
// A longer address is not handed over: the window offers the report another way.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace kv::services {

struct HandlerCommand {
    std::string program;
    std::vector<std::string> args;
};

// The command that opens `url` on this platform.
HandlerCommand mailHandlerCommand(const std::string& url);

// The longest address the handler of this platform takes, in bytes (see above).
std::size_t mailHandlerUrlLimit();

// Starts that command. An error when it cannot be started or when it reports a failure:
// on Linux xdg-open ends with a non-zero status at once when no program takes mailto:
// addresses, so its status is awaited for kHandlerPatience (a handler still running then
// has handed the address on: xdg-open may wait for the mail program it started). On
// Windows rundll32 reports no failure through its status (the shell shows its own
// message), so only a failed start is an error there.
Status startMailHandler(const std::string& url);

inline constexpr std::chrono::milliseconds kHandlerPatience{5000};

// The verdict on a started handler: `exited` gives its exit status once it has ended (a
// signal that ended it as 128 + the signal's number); it is asked every `step` for up
// to `patience`. Status 0, or still running at the end, is success; any other status an
// error naming `program` and the status.
Status judgeHandler(std::string_view program, const std::function<std::optional<int>()>& exited,
                    std::chrono::milliseconds patience, std::chrono::milliseconds step);

}  // namespace kv::services
