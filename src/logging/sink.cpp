/*
 * Passes bytes for standard output straight to writeStdout, adding no line end.
 */
#include "logging/sink.h"

#include "logging/console.h"

namespace kv::logging {

void StdoutSink::write(std::string_view bytes) {
    writeStdout(bytes);
}

}  // namespace kv::logging
