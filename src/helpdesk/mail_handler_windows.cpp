// The shell's URL handler, run through rundll32 (hidden: startDetached gives the child no
// window).

#include "helpdesk/mail_handler.h"

namespace kv::helpdesk {

HandlerCommand mailHandlerCommand(const std::string& url) {
    return {"rundll32", {"url.dll,FileProtocolHandler", url}};
}

}  // namespace kv::helpdesk
