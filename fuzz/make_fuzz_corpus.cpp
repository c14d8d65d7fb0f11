// Writes the seed corpus of the fuzz targets from the test frame builder:
//   make_fuzz_corpus <corpus folder>   (fuzz/corpus in the repository)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "discovery/frame_builder.h"
#include "discovery/sample_frames.h"

namespace fs = std::filesystem;
using namespace kv::discovery::testframes;

namespace {

// Writes one seed as a file named `name`, making the folder first; a seed left by an earlier run
// is replaced. A stream that cannot be opened or written gives false, while a folder that cannot
// be made throws.
bool writeSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    // Binary mode keeps 0x0a octets as they are; text mode on Windows would put 0x0d before each
    // and change the frame.
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Results are gathered with &=, which still evaluates its right side, so one failed seed does
    // not keep the later ones from being written.
    bool ok = true;

    const fs::path lldp = root / "fuzz_lldp";
    const Bytes ipv6 = {0xfe, 0x80, 0,    0,    0,    0,    0,    0,
                        0x02, 0x11, 0x22, 0xff, 0xfe, 0x33, 0x44, 0x55};
    LldpFrameOptions v6;
    v6.managementAddresses = {{2, ipv6, "\x2b\x06\x01\x04\x01"}, {6, {0, 1, 2, 3, 4, 5}, ""}};
    v6.vlanTag = 100;
    ok &= writeSeed(lldp, "sample", buildLLDPFrame(sampleLLDPOptions()));
    ok &= writeSeed(lldp, "minimal", buildLLDPFrame(LldpFrameOptions{}));
    ok &= writeSeed(lldp, "ipv6-oid-tagged", buildLLDPFrame(v6));
    // These TLVs have no Ethernet header around them, which leads fuzz_lldp to take the whole
    // input as the LLDPDU.
    ok &= writeSeed(lldp, "lldpdu-only",
                    join({lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1),
                          lldpMgmtAddress(1, Bytes{10, 0, 0, 1}), lldpPortVlanId(7),
                          lldpMacPhy(3, 1, 16), lldpPowerViaMdi(7, 1, 4, true, 1, 2), lldpEnd()}));
    LldpFrameOptions voice = sampleLLDPOptions();
    voice.voicePolicy = LldpVoicePolicy{};
    ok &= writeSeed(lldp, "voice-policy", buildLLDPFrame(voice));
    // Policies at the edges: all zeros, then 4095, 7 and 63, the largest values of 12, 3 and 6
    // bits, then a subtype 2 TLV with only two octets after its subtype.
    ok &= writeSeed(lldp, "voice-policies-odd",
                    join({lldpChassisId(4, "c"), lldpPortId(5, "p"), lldpTTL(1),
                          lldpNetworkPolicy(1, true, false, 0, 0, 0),
                          lldpNetworkPolicy(2, false, true, 4095, 7, 63),
                          lldpOrgTlv({0x00, 0x12, 0xbb}, 2, Bytes{1, 0x40}),
                          lldpOrgTlv({0x00, 0x12, 0xbb}, 12, Bytes{1, 2, 3, 4}), lldpEnd()}));

    const fs::path cdp = root / "fuzz_cdp";
    CdpFrameOptions v6cdp;
    v6cdp.managementAddresses = {ipv6};
    v6cdp.version = 1;
    v6cdp.powerAvailable = {1, 2, 3};
    ok &= writeSeed(cdp, "sample", buildCDPFrame(sampleCDPOptions()));
    ok &= writeSeed(cdp, "minimal", buildCDPFrame(CdpFrameOptions{}));
    ok &= writeSeed(cdp, "ipv6-v1", buildCDPFrame(v6cdp));
    // The address list alone, without a CDP frame around it.
    ok &= writeSeed(cdp, "address-list", cdpAddressList({{10, 1, 1, 1}, ipv6}));
    CdpFrameOptions voiceCdp = sampleCDPOptions();
    voiceCdp.voiceVlan = 110;
    ok &= writeSeed(cdp, "voip-vlan", buildCDPFrame(voiceCdp));
    // The voice VLAN TLV carries one octet, too few for a VLAN number, and a text TLV follows to
    // show whether decoding goes on after it.
    ok &= writeSeed(cdp, "voip-vlan-short",
                    cdpFrame(join({cdpTlv(0x000e, Bytes{1}), cdpTextTlv(0x0001, "after")})));

    const fs::path pcapng = root / "fuzz_pcapng";
    const fs::path tmp = fs::temp_directory_path() / "jackprobe-corpus.pcapng";
    // Builds a capture in the temporary folder and copies it into the fuzz_pcapng seeds. Only a
    // failed writeCapture gives false; the file system calls throw.
    auto addCapture = [&](const std::string& name, const std::vector<Bytes>& frames) {
        if (!writeCapture(tmp.string(), frames).ok()) {
            return false;
        }
        fs::create_directories(pcapng);
        // Without overwrite_existing a second run would throw on the seed already there.
        fs::copy_file(tmp, pcapng / name, fs::copy_options::overwrite_existing);
        fs::remove(tmp);
        return true;
    };
    ok &= addCapture("sample", sampleCaptureFrames());
    ok &= addCapture("lldp-only", {buildLLDPFrame(v6)});
    ok &= addCapture("cdp-only", {plainFrame(64), buildCDPFrame(v6cdp)});

    const fs::path pcap = root / "fuzz_pcap";
    std::vector<Bytes> voiceFrames = sampleCaptureFrames();
    voiceFrames.push_back(buildLLDPFrame(voice));
    voiceFrames.push_back(buildCDPFrame(voiceCdp));
    ok &= writeSeed(pcap, "sample-le-micro", classicPcap(sampleCaptureFrames()));
    ok &= writeSeed(pcap, "voice-be-nano", classicPcap(voiceFrames, PcapVariant{true, true}));
    ok &= writeSeed(pcap, "link-type-105",
                    classicPcap({buildLLDPFrame(v6)}, PcapVariant{false, false, 105}));
    ok &= addCapture("voice", voiceFrames);
    // fuzz_pcap tells formats apart by the first octets, so it gets a pcapng seed beside the
    // classic ones. The test avoids a throw from copy_file when the capture was never written.
    if (fs::exists(pcapng / "voice")) {
        fs::create_directories(pcap);
        fs::copy_file(pcapng / "voice", pcap / "voice-pcapng", fs::copy_options::overwrite_existing);
    }
    if (!ok) {
        std::fprintf(stderr, "writing the corpus failed\n");
        return 1;
    }
    return 0;
}
