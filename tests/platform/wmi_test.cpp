// Real WMI queries on Windows (Wine answers them too); on Linux the facility reports
// that there is no WMI.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/wmi.h"

namespace kv::platform {
namespace {

// Row types for the queries below. wmiFields names the properties to read, and the texts of the
// queries have to select them, or the members stay empty.
struct win32ComputerSystem {
    std::string Manufacturer;
    std::string Model;
    static std::vector<WmiField<win32ComputerSystem>> wmiFields() {
        return {{"Manufacturer", &win32ComputerSystem::Manufacturer},
                {"Model", &win32ComputerSystem::Model}};
    }
};

struct win32BIOS {
    std::string SerialNumber;
    static std::vector<WmiField<win32BIOS>> wmiFields() {
        return {{"SerialNumber", &win32BIOS::SerialNumber}};
    }
};

// Size is 64 bits wide because a disk easily passes the 4 GiB that 32 bits can count.
struct win32DiskDrive {
    std::string Model;
    std::uint64_t Size = 0;
    std::uint32_t Index = 0;
    static std::vector<WmiField<win32DiskDrive>> wmiFields() {
        return {{"Model", &win32DiskDrive::Model},
                {"Size", &win32DiskDrive::Size},
                {"Index", &win32DiskDrive::Index}};
    }
};

#ifdef _WIN32
// The values depend on the machine, so the checks cover what holds anywhere: one system, one BIOS,
// at least one disk, and no empty maker or model. The values themselves are printed for the reader
// of the log.
TEST(QueryWMI, ComputerSystemBiosAndDisks) {
    std::vector<win32ComputerSystem> systems;
    Status s = queryWMI("SELECT Manufacturer, Model FROM Win32_ComputerSystem", systems);
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_FALSE(systems[0].Manufacturer.empty());
    EXPECT_FALSE(systems[0].Model.empty());
    std::printf("Win32_ComputerSystem: %s / %s\n", systems[0].Manufacturer.c_str(),
                systems[0].Model.c_str());

    std::vector<win32BIOS> bios;
    s = queryWMI("SELECT SerialNumber FROM Win32_BIOS", bios);
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_EQ(bios.size(), 1u);
    std::printf("Win32_BIOS: serial %s\n", bios[0].SerialNumber.c_str());

    std::vector<win32DiskDrive> disks;
    // The namespace is given here; the two calls above leave it to the default, so both ways of
    // calling are covered.
    s = queryWMI("SELECT Model, Size, Index FROM Win32_DiskDrive", disks, "ROOT\\CIMV2");
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_FALSE(disks.empty());
    for (const win32DiskDrive& d : disks) {
        // The cast makes the argument match %llu, as uint64_t is not unsigned long long on every
        // platform.
        std::printf("Win32_DiskDrive %u: %s, %llu bytes\n", d.Index, d.Model.c_str(),
                    static_cast<unsigned long long>(d.Size));
        EXPECT_GT(d.Size, 0u);  // a uint64 property: delivered as text, parsed
    }
}

TEST(QueryWMI, APropertyTheObjectLacksReadsAsAbsent) {
    // The objects of a projection hold only the selected properties: Model is absent
    // and keeps its placeholder, as a property the class lacks would.
    std::vector<win32ComputerSystem> systems;
    Status s = queryWMI("SELECT Manufacturer FROM Win32_ComputerSystem", systems);
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_FALSE(systems[0].Manufacturer.empty());
    EXPECT_EQ(systems[0].Model, "");

    // A property the class does not have at all, named in the query.
    struct processorRow {
        std::string Name;
        // Starts at 7 so that the 0 checked at the end proves a reset: a field left alone would
        // still read 7.
        std::uint32_t NoSuchCount = 7;
        static std::vector<WmiField<processorRow>> wmiFields() {
            return {{"Name", &processorRow::Name}, {"NoSuchCount", &processorRow::NoSuchCount}};
        }
    };
    std::vector<processorRow> processors;
    // The class does not know NoSuchCount, yet the call must succeed and still deliver Name.
    s = queryWMI("SELECT Name, NoSuchCount FROM Win32_Processor", processors);
    ASSERT_TRUE(s.ok()) << s.error().text();
    ASSERT_FALSE(processors.empty());
    EXPECT_FALSE(processors[0].Name.empty());
    EXPECT_EQ(processors[0].NoSuchCount, 0u);
}

// bios starts with one row, so the empty vector afterwards shows that a failed query leaves no old
// rows for a caller to mistake for results.
TEST(QueryWMI, BadQueryAndNamespaceFail) {
    std::vector<win32BIOS> bios(1);
    EXPECT_FALSE(queryWMI("SELEKT nothing", bios).ok());
    EXPECT_TRUE(bios.empty());
    // The query is the valid one from above; the namespace alone makes it fail.
    EXPECT_FALSE(
        queryWMI("SELECT SerialNumber FROM Win32_BIOS", bios, "ROOT\\NoSuchNamespace").ok());
}

// Four threads run three queries each at the same time. A thread writes to its own element of
// failures, so no lock is needed, and the vector is read after the joins.
TEST(QueryWMI, ConcurrentCallsSucceed) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value: by reference the thread could see the number after the loop has
        // moved on, and count in the wrong element.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 3; ++i) {
                std::vector<win32ComputerSystem> rows;
                // The count per thread ends between 0 and 3; a query that succeeds with the wrong
                // number of rows counts as a failure too.
                if (!queryWMI("SELECT Manufacturer, Model FROM Win32_ComputerSystem", rows).ok() ||
                    rows.size() != 1) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
#else
// The query is valid, so the error comes from the platform. The two rows put in beforehand must be
// gone, the same as after a failed query on Windows.
TEST(QueryWMI, NotAvailableOnThisPlatform) {
    std::vector<win32BIOS> bios(2);
    Status s = queryWMI("SELECT SerialNumber FROM Win32_BIOS", bios);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), "WMI is not available on this platform");
    EXPECT_TRUE(bios.empty());
}
#endif

}  // namespace
}  // namespace kv::platform
