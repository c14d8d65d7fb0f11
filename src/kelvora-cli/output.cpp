// The end of a command's output on standard output: flushed and checked.

#include <cerrno>
#include <cstring>

#include "kelvora-cli/command.h"

namespace kv::cli {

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
