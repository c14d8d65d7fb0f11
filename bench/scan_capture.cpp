// scan_capture <file.pcapng or file.pcap>: decodes the capture as the discovery tool does and
// prints what was found and the process's peak resident memory.
#include <sys/resource.h>

#include <cstdio>

#include "discovery/discovery.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.pcapng or file.pcap>\n", argv[0]);
        return 2;
    }
    auto r = kv::discovery::collectDiscoveryProtocolsFromPcapng(argv[1]);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error().text().c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("lldp=%s cdp=%s peak_rss_kb=%ld\n", r->LLDP ? "found" : "none",
                r->CDP ? "found" : "none", usage.ru_maxrss);
    return 0;
}
