#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "jackprobe/standard_streams.h"

namespace jackprobe {

void useBinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace jackprobe
