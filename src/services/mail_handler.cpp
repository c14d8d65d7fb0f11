/*
 * Judges a started handler by polling a callback for its exit status, which keeps the platform's
 * way of reading that status out of the loop.
 */
#include "services/mail_handler.h"

#include <thread>

namespace kv::services {

Status judgeHandler(std::string_view program, const std::function<std::optional<int>()>& exited,
                    std::chrono::milliseconds patience, std::chrono::milliseconds step) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        if (std::optional<int> status = exited()) {
            if (*status == 0) {
                return {};
            }
            return Error(std::string(program) + " ended with status " + std::to_string(*status),
                         "handler_failed");
        }
        // Tested after the status, so the handler is asked at least once even with a patience of
        // zero, and an exit during the last sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(step);
    }
}

}  // namespace kv::services
