/*
 * Builds each record afresh and returns it by value, so a test can change its copy without
 * affecting another. The figures within a record agree with one another, so a change to one may
 * call for a change to its partners.
 */
#include "support/sample_inventory.h"

#include <utility>

namespace kv::testsupport {

sysinfo::CPUInfo sampleProcessor() {
    sysinfo::CPUInfo cpu;
    cpu.Name = "12th Gen Intel(R) Core(TM) i5-1245U";
    cpu.Manufacturer = "GenuineIntel";
    cpu.NumberOfCores = 10;
    // Two performance cores with two threads each and eight efficiency cores with one: 2 * 2 + 8 =
    // 12.
    cpu.NumberOfLogicalProcessors = 12;
    cpu.NumberOfEnabledCores = 10;
    cpu.MaxClockSpeedMHz = 1600;
    cpu.CurrentClockSpeedMHz = 2112;
    cpu.Multithreading = true;
    cpu.VirtualizationEnabled = true;
    cpu.PerformanceCores = 2;
    cpu.EfficiencyCores = 8;
    return cpu;
}

sysinfo::MemoryModuleInfo sampleMemoryModule(std::string slot) {
    sysinfo::MemoryModuleInfo m;
    // 8 * 1024^3 bytes.
    m.CapacityBytes = 8589934592;
    m.MemoryType = "DDR4";
    m.SpeedMHz = 3200;
    m.Manufacturer = "Samsung";
    m.SerialNumber = "3A1B2C4D";
    m.BankLabel = "BANK 0";
    m.DeviceLocator = std::move(slot);
    return m;
}

sysinfo::MemoryInfo sampleMemory() {
    sysinfo::MemoryInfo mem;
    // Twice the module's 8589934592 bytes; keep it equal to the sum over Modules.
    mem.TotalCapacityBytes = 17179869184;
    mem.TotalSlots = 2;
    mem.UsedSlots = 2;
    mem.FreeSlots = 0;
    // The two modules differ only in their slot; serial number and bank label are the same.
    mem.Modules = {sampleMemoryModule("Controller0-ChannelA"),
                   sampleMemoryModule("Controller1-ChannelA")};
    return mem;
}

sysinfo::DiskInfo sampleDisk() {
    sysinfo::DiskInfo disk;
    disk.Index = 0;
    disk.DiskManagerName = "Disk 0";
    disk.Type = "SSD";
    disk.DiskType = "Basic";
    disk.Status = "Online";
    disk.PartitionStyle = "GPT";
    disk.SerialNumber = "0025_38B1_2150_2D41.";
    disk.Manufacturer = sysinfo::kNoValue;
    disk.Model = "SAMSUNG MZVLB512HBJQ-000L7";
    disk.CapacityBytes = 512110190592;
    disk.InterfaceType = "NVMe";
    disk.InterfacePort = "Bus 0, Port 1, Target 0, LUN 0";
    // Together the volumes take 512028434432 bytes, a little less than the disk's 512110190592.
    disk.Volumes = {{"C:", "NTFS", 510954692608, "Windows"}, {"D:", "NTFS", 1073741824, ""}};
    disk.Smart = sysinfo::SmartInfo{true, false, "Unknown", "", "Supported"};
    return disk;
}

netdiag::AdapterDetail sampleWiredAdapter() {
    netdiag::AdapterDetail a;
    a.FriendlyName = "Ethernet";
    a.Description = "Intel(R) Ethernet Connection (16) I219-LM";
    a.MACAddress = "00-1A-2B-3C-4D-5E";
    a.Status = "Up";
    a.InterfaceType = "Ethernet";
    a.MTU = 1500;
    a.TransmitSpeedBps = 1000000000;
    a.ReceiveSpeedBps = 1000000000;
    a.DHCPEnabled = true;
    a.DHCPServer = "10.20.0.1";
    // The link-local address is derived from the MAC address above: 00 becomes 02 by flipping the
    // universal/local bit, and ff:fe goes into the middle, giving 021a:2bff:fe3c:4d5e.
    a.Addresses = {{"10.20.0.57", 24, "255.255.255.0", false, "DHCP"},
                   {"fe80::21a:2bff:fe3c:4d5e", 64, "", true, "Other"}};
    a.Gateways = {"10.20.0.1"};
    a.DNSServers = {"10.20.0.10", "10.20.0.11"};
    a.DNSSuffix = "office.example";
    return a;
}

// Speeds, DHCP, addresses, gateways and DNS fields are not set here and keep the defaults of
// AdapterDetail.
netdiag::AdapterDetail sampleWirelessAdapter() {
    netdiag::AdapterDetail a;
    a.FriendlyName = "Wi-Fi";
    a.Description = "Intel(R) Wi-Fi 6E AX211 160MHz";
    a.MACAddress = "AC-DE-48-00-11-22";
    a.Status = "Down";
    a.InterfaceType = "WiFi";
    a.MTU = 1500;
    return a;
}

}  // namespace kv::testsupport
