// The desktop's URL handler.

#include "helpdesk/mail_handler.h"

namespace kv::helpdesk {

HandlerCommand mailHandlerCommand(const std::string& url) {
    return {"xdg-open", {url}};
}

}  // namespace kv::helpdesk
