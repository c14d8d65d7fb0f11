// make_bench_capture <file> <frames> <frame length> [pcap]
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_capture.h"

int main(int argc, char** argv) {
    // The count includes the program name: 4 means the three required arguments, and a fifth must
    // be exactly "pcap".
    if (argc != 4 && !(argc == 5 && std::string_view(argv[4]) == "pcap")) {
        std::fprintf(stderr, "usage: %s <file> <frames> <frame length> [pcap]\n", argv[0]);
        return 2;
    }
    const auto write =
        argc == 5 ? kv::discovery::bench::writeBenchPcap : kv::discovery::bench::writeBenchCapture;
    // strtoull gives 0 for text that is not a number, so "abc" as the frame count asks for an
    // empty capture.
    const auto s =
        write(argv[1], std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().text().c_str());
        return 1;
    }
    return 0;
}
