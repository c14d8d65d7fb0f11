// The shell's URL handler, run through rundll32 (hidden: startDetached gives the child no
// window).

#include "services/mail_handler.h"

#include "platform/process.h"

namespace kv::services {

namespace {

// CreateProcess's command-line limit with its NUL, the quoted full path of rundll32 at
// its longest, and the blanks around the entry point.
constexpr std::size_t kCommandLineLimit = 32767 - 1;
constexpr std::size_t kLongestQuotedPath = 260 + 2;
constexpr std::string_view kEntryPoint = "url.dll,FileProtocolHandler";

}  // namespace

HandlerCommand mailHandlerCommand(const std::string& url) {
    return {"rundll32", {std::string(kEntryPoint), url}};
}

std::size_t mailHandlerUrlLimit() {
    return kCommandLineLimit - kLongestQuotedPath - 1 - kEntryPoint.size() - 1;
}

Status startMailHandler(const std::string& url) {
    const HandlerCommand command = mailHandlerCommand(url);
    return kv::platform::startDetached(command.program, command.args);
}

}  // namespace kv::services
