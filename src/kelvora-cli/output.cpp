// A command's output on standard output: JSON written one way for every command, and
// the end of the output flushed and checked.

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "kelvora-cli/command.h"

namespace kv::cli {

int writeJson(const nlohmann::json& value, CommandContext& context) {
    errno = 0;
    context.out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return finishOutput(context);
}

int finishOutput(CommandContext& context) {
    context.out.flush();
    if (context.out) {
        return kExitOk;
    }
    const int cause = errno;
    if (cause == EPIPE) {
        return kExitClosedOutput;  // the reader has what it wanted
    }
    context.err << "kelvora-cli: cannot write the output: "
                << (cause != 0 ? std::strerror(cause) : "the write failed") << "\n";
    return kExitFailure;
}

}  // namespace kv::cli
