// make_bench_capture <file> <frames> <frame length>
#include <cstdio>
#include <cstdlib>

#include "bench_capture.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file> <frames> <frame length>\n", argv[0]);
        return 2;
    }
    const auto s = kv::discovery::bench::writeBenchCapture(
        argv[1], std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().text().c_str());
        return 1;
    }
    return 0;
}
