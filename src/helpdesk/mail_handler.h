#pragma once
// The system's handler for mailto: addresses: on Windows `rundll32
// url.dll,FileProtocolHandler <url>` with no window, elsewhere `xdg-open <url>`. It is
// started from the search path with the address as one argument, never through a shell,
// and not waited for.

#include <string>
#include <vector>

#include "common/error.h"

namespace kv::helpdesk {

struct HandlerCommand {
    std::string program;
    std::vector<std::string> args;
};

// The command that opens `url` on this platform.
HandlerCommand mailHandlerCommand(const std::string& url);

// Starts that command; an error when it cannot be started.
Status startMailHandler(const std::string& url);

}  // namespace kv::helpdesk
