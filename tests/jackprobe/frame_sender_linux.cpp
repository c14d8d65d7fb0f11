// Sends the sample LLDP and CDP announcements (and one ordinary frame) out of one
// interface every half second, for the end-to-end capture test:
//   jackprobe_frame_sender <interface> <seconds> [lldp | cdp | cdp-after=<ms>]
// "lldp" or "cdp" sends only that protocol; "cdp-after=<ms>" starts the CDP frames that
// many milliseconds after the LLDP ones. Only used inside a network namespace that the
// test creates.

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "discovery/frame_builder.h"
#include "discovery/sample_frames.h"

int main(int argc, char** argv) {
    using namespace kv::discovery::testframes;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <interface> <seconds> [lldp|cdp|cdp-after=<ms>]\n",
                     argv[0]);
        return 2;
    }
    const std::string_view mode = argc == 4 ? argv[3] : "";
    const bool lldpOn = mode != "cdp";
    const bool cdpOn = mode != "lldp";
    std::chrono::milliseconds cdpDelay(0);
    if (mode.starts_with("cdp-after=")) {
        cdpDelay = std::chrono::milliseconds(std::atoi(argv[3] + 10));
    }
    const unsigned index = if_nametoindex(argv[1]);
    if (index == 0) {
        std::fprintf(stderr, "no interface %s\n", argv[1]);
        return 1;
    }
    const int fd = socket(AF_PACKET, SOCK_RAW, 0);  // send only: no protocol received
    if (fd < 0) {
        std::perror("socket");
        return 1;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = static_cast<int>(index);
    address.sll_halen = 6;

    const Bytes lldp = buildLLDPFrame(sampleLLDPOptions());
    const Bytes plain = plainFrame(98, 5);
    const Bytes cdp = buildCDPFrame(sampleCDPOptions());
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(std::atoi(argv[2]));
    while (std::chrono::steady_clock::now() < end) {
        const bool cdpNow = cdpOn && std::chrono::steady_clock::now() >= start + cdpDelay;
        for (const Bytes* frame : {lldpOn ? &lldp : nullptr, &plain, cdpNow ? &cdp : nullptr}) {
            if (frame == nullptr) {
                continue;
            }
            const Bytes& f = *frame;
            std::memcpy(address.sll_addr, f.data(), 6);
            if (sendto(fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                       sizeof address) < 0) {
                std::perror("sendto");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    close(fd);
    return 0;
}
