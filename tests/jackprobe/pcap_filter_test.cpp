// The libpcap capture's filter passes the four discovery multicast destinations only,
// and the interface walk finds Ethernet interfaces only.

#include <pcap/pcap.h>

#include <gtest/gtest.h>

#include "discovery/frame_builder.h"
#include "jackprobe/capture_linux.h"

namespace jackprobe {

using namespace kv::discovery;
namespace {

using testframes::Bytes;
using testframes::Mac;

// Takes the frame by value, so the caller's sample stays unchanged and can serve several rows. The
// destination is the first field of an Ethernet frame, hence the copy to its beginning.
Bytes withDestination(Bytes frame, const Mac& destination) {
    std::copy(destination.begin(), destination.end(), frame.begin());
    return frame;
}

// Compiles the real filter expression and runs it over frames in memory, so no interface or
// capture rights are needed.
TEST(PcapFilter, PassesDiscoveryDestinationsOnly) {
    // The link type decides the offsets at which the compiled filter looks for addresses, so it
    // must be Ethernet like the frames below.
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 262144);
    ASSERT_NE(dead, nullptr);
    bpf_program program{};
    ASSERT_EQ(pcap_compile(dead, &program, pcapFilterExpression().c_str(), 1, PCAP_NETMASK_UNKNOWN),
              0)
        << pcap_geterr(dead);

    const Bytes lldp = testframes::buildLLDPFrame({});
    const Bytes cdp = testframes::buildCDPFrame({});
    const Bytes plain = testframes::plainFrame(128, 7);
    const struct {
        const char* name;
        Bytes frame;
        bool pass;
    } cases[] = {
        {"LLDP nearest bridge", lldp, true},
        {"LLDP nearest non-TPMR bridge", withDestination(lldp, {0x01, 0x80, 0xc2, 0, 0, 0x03}),
         true},
        {"LLDP nearest customer bridge", withDestination(lldp, {0x01, 0x80, 0xc2, 0, 0, 0x00}),
         true},
        {"CDP", cdp, true},
        {"slow protocols address", withDestination(lldp, {0x01, 0x80, 0xc2, 0, 0, 0x02}), false},
        {"broadcast", withDestination(plain, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), false},
        {"unicast", withDestination(plain, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}), false},
        {"discovery address as source only",
         [&] {
             // The source address follows the six destination bytes. A filter that matched either
             // address would wrongly pass this frame.
             Bytes f = withDestination(plain, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
             const Mac cdpMac = testframes::cdpMulticast;
             std::copy(cdpMac.begin(), cdpMac.end(), f.begin() + 6);
             return f;
         }(),
         false},
    };
    for (const auto& c : cases) {
        pcap_pkthdr header{};
        // Equal lengths mark the frame as captured whole; the filter treats bytes beyond caplen as
        // absent.
        header.caplen = static_cast<bpf_u_int32>(c.frame.size());
        header.len = header.caplen;
        EXPECT_EQ(pcap_offline_filter(&program, &header, c.frame.data()) != 0, c.pass) << c.name;
    }
    pcap_freecode(&program);
    pcap_close(dead);
}

// The result depends on the machine running the test, so only properties of the names are checked,
// and an empty list passes.
TEST(EthernetInterfaceNames, LeavesOutLoopback) {
    for (const std::string& name : ethernetInterfaceNames()) {
        EXPECT_NE(name, "lo");
        EXPECT_FALSE(name.empty());
    }
}

}  // namespace
}  // namespace jackprobe
