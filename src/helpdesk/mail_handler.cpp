/*
 * Gets the platform's command for the address and passes its program and arguments to
 * startDetached.
 */
#include "helpdesk/mail_handler.h"

#include "platform/process.h"

namespace kv::helpdesk {

Status startMailHandler(const std::string& url) {
    const HandlerCommand command = mailHandlerCommand(url);
    return kv::platform::startDetached(command.program, command.args);
}

}  // namespace kv::helpdesk
