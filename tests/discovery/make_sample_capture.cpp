// Writes the sample capture shipped with the discovery tool:
//   discovery_make_sample_capture <file.pcapng>
#include <cstdio>

#include "discovery/sample_frames.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.pcapng>\n", argv[0]);
        return 2;
    }
    const kv::Status s = kv::discovery::testframes::writeCapture(
        argv[1], kv::discovery::testframes::sampleCaptureFrames());
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().text().c_str());
        return 1;
    }
    return 0;
}
