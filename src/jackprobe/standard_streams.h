#pragma once
// Standard output and error carry jackprobe's output byte for byte: on Windows they are
// switched from text mode (which turns "\n" into CR LF) to binary mode.

namespace jackprobe {

void useBinaryStandardStreams();

}  // namespace jackprobe
