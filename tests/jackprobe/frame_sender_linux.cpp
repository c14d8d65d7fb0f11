// Sends the sample LLDP and CDP announcements (and one ordinary frame) out of one
// interface every half second, for the end-to-end capture test:
//   jackprobe_frame_sender <interface> <seconds>
// Only used inside a network namespace that the test creates.

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "discovery/frame_builder.h"
#include "discovery/sample_frames.h"

int main(int argc, char** argv) {
    using namespace kv::discovery::testframes;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <interface> <seconds>\n", argv[0]);
        return 2;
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

    const Bytes frames[] = {buildLLDPFrame(sampleLLDPOptions()), plainFrame(98, 5),
                            buildCDPFrame(sampleCDPOptions())};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    while (std::chrono::steady_clock::now() < end) {
        for (const Bytes& f : frames) {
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
