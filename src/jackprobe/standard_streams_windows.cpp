#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "jackprobe/output_check.h"
#include "jackprobe/standard_streams.h"

namespace jackprobe {

void useBinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace jackprobe

namespace jackprobe {

// A write to a closed pipe fails with EPIPE here anyway.
void letClosedPipesFailWrites() {}

// Only the failing write itself tells.
bool readerHasGone(std::FILE*) {
    return false;
}

}  // namespace jackprobe
