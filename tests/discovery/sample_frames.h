#pragma once
// The frames of the shipped sample capture: a few ordinary frames, one LLDP
// announcement (VLAN, management address, MAC/PHY, power) and one CDP announcement
// (addresses, native VLAN, power).

#include <vector>

#include "discovery/frame_builder.h"

namespace kv::discovery::testframes {

LldpFrameOptions sampleLLDPOptions();
CdpFrameOptions sampleCDPOptions();
std::vector<Bytes> sampleCaptureFrames();

}  // namespace kv::discovery::testframes
