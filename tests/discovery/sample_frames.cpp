/*
 * Describes one access switch twice, as LLDP and as CDP announcement options, and mixes both built
 * frames with ordinary traffic. The tests compare the resulting capture octet for octet with the
 * shipped file, so a changed value here also needs a new sample file and new golden outputs.
 */
#include "discovery/sample_frames.h"

namespace kv::discovery::testframes {

LldpFrameOptions sampleLLDPOptions() {
    LldpFrameOptions o;
    o.source = {0x00, 0x1c, 0x7f, 0x3a, 0x10, 0x0c};
    // The explicit length 6 matters: the first octet is 0x00, so a plain C string would end up
    // empty.
    o.chassisId = std::string("\x00\x1c\x7f\x3a\x10\x00", 6);
    o.portId = "Gi1/0/12";
    o.portDescription = "GigabitEthernet1/0/12 - room 3.14 wall socket B";
    o.systemName = "sw-access-3f.example.net";
    o.systemDescription = "Example Networks ESW-48P access switch, firmware 4.2.1";
    o.portVlanId = 120;
    // The link-local address follows from the chassis MAC: 00:1c:7f:3a:10:00 gets ff:fe in the
    // middle and bit 0x02 flipped, giving 021c:7fff:fe3a:1000.
    o.managementAddresses = {
        {2, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1c, 0x7f, 0xff, 0xfe, 0x3a, 0x10, 0x00}, ""},
        {1, {10, 20, 30, 40}, ""},
    };
    o.macPhy = LldpMacPhyOptions{0x03, 0x6c01, 30};
    o.power = LldpPowerOptions{0x07, 1, 4, true, 130, 130};
    return o;
}

CdpFrameOptions sampleCDPOptions() {
    CdpFrameOptions o;
    o.source = {0x00, 0x1c, 0x7f, 0x3a, 0x10, 0x0c};
    o.deviceId = "sw-access-3f";
    o.systemName = "sw-access-3f.example.net";
    o.portId = "GigabitEthernet1/0/12";
    o.platform = "Example ESW-48P";
    o.softwareVersion = "ExampleOS Software, Version 4.2.1";
    o.nativeVlan = 120;
    o.addresses = {{10, 20, 30, 40}};
    o.managementAddresses = {
        {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1c, 0x7f, 0xff, 0xfe, 0x3a, 0x10, 0x00},
        {10, 20, 99, 1}};
    o.powerRequested = {15400};
    o.powerAvailable = {30000, 30000};
    o.sparePair = 0x01;
    return o;
}

std::vector<Bytes> sampleCaptureFrames() {
    // The truncation tests rely on LLDP at index 2 and CDP at index 4.
    return {plainFrame(342, 1),
            plainFrame(60, 2),
            buildLLDPFrame(sampleLLDPOptions()),
            plainFrame(1514, 3),
            buildCDPFrame(sampleCDPOptions()),
            plainFrame(98, 4)};
}

}  // namespace kv::discovery::testframes
