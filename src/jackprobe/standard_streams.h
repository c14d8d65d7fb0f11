#pragma once
// Standard output and error carry jackprobe's output byte for byte: on Windows they are
// switched from text mode (which turns "\n" into CR LF) to binary mode. A reader that
// goes away makes a write fail (EPIPE) instead of ending the program, so that the run can
// remove its temporary folder and end quietly.

namespace jackprobe {

void useBinaryStandardStreams();

// Writes to a closed pipe fail with EPIPE rather than end the program (Linux: SIGPIPE is
// caught by a handler that does nothing, so programs started from here get the default
// back; Windows has no such signal).
void letClosedPipesFailWrites();

}  // namespace jackprobe
