#include "jackprobe/standard_streams.h"

namespace jackprobe {

// Linux streams have no text mode.
void useBinaryStandardStreams() {}

}  // namespace jackprobe
