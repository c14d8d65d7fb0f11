#pragma once
// The inventory records of one small office computer, for tests that need believable
// hardware: each test takes a record and changes only the fields its case is about.

#include <string>

#include "netdiag/adapter_detail.h"
#include "sysinfo/cpu.h"
#include "sysinfo/memory.h"
#include "sysinfo/storage.h"

namespace kv::testsupport {

// A hybrid processor: 10 cores (2 performance, 8 efficiency) all enabled, 12 logical
// processors, 1600 MHz base clock running at 2112 MHz, multithreading and virtualization on.
sysinfo::CPUInfo sampleProcessor();

// One 8 GB DDR4-3200 module in bank "BANK 0" at the given slot.
sysinfo::MemoryModuleInfo sampleMemoryModule(std::string slot);

// 16 GB in two such modules ("Controller0-ChannelA", "Controller1-ChannelA") filling both
// slots.
sysinfo::MemoryInfo sampleMemory();

// Disk 0: a 476.9 GB NVMe SSD, basic, online, GPT, with healthy SMART data and two NTFS
// volumes: "C:" named "Windows" (475.9 GB) and an unnamed "D:" of 1 GB.
sysinfo::DiskInfo sampleDisk();

// The wired adapter: up at 1 Gbps, DHCP from 10.20.0.1 with an IPv4 address and an IPv6
// link-local one, a gateway, two DNS servers and a DNS suffix.
netdiag::AdapterDetail sampleWiredAdapter();

// The wireless adapter, disconnected: no speed and no addresses.
netdiag::AdapterDetail sampleWirelessAdapter();

}  // namespace kv::testsupport
