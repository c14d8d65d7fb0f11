#include "discovery/report.h"

#include <gtest/gtest.h>

#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

OutputData full() {
    OutputData d;
    LLDPData l;
    l.SystemName = "sw-core-01";
    l.SystemDescription = "Switch OS 1.2";
    l.PortDescription = "Gi1/0/12";
    l.PortVLANID = 120;
    l.ManagementAddress = "192.0.2.10";
    l.MgmtOID = "1.3.6.1";
    l.MACPHYStatus = MACPHYInfo{true, true, 30, 0x6c01};
    l.PowerViaMDI = PowerInfo{true, true, true, 4, 255, 250};
    d.LLDP = l;
    CDPData c;
    c.SystemName = "sw-core-01.example.net";
    c.SystemDescription = "Platform - Version";
    c.PortDescription = "GigabitEthernet1/0/12";
    c.PortVLANID = 120;
    c.ManagementAddress = "fe80::211:22ff:fe33:4455";
    c.PowerViaMDI = CDPPowerInfo{{30000, 15400, 99}, {15400}, true, false};
    d.CDP = c;
    return d;
}

OutputData lldpOnly() {
    OutputData d;
    LLDPData l;
    l.SystemName = "edge \"quoted\" <sw> & co";
    l.MgmtOID = std::string("\x2b\x06\x01\xff", 4);  // no address: the OID is not shown
    l.MACPHYStatus = MACPHYInfo{false, false, 16, 0};
    l.PowerViaMDI = PowerInfo{false, false, false, 2, 0, 0};
    d.LLDP = l;
    return d;
}

OutputData lldpEmptyRecords() {
    OutputData d;
    d.LLDP = LLDPData{};
    d.LLDP->MACPHYStatus = MACPHYInfo{};
    d.LLDP->PowerViaMDI = PowerInfo{};
    d.LLDP->ManagementAddress = "10.0.0.1";
    d.LLDP->MgmtOID = std::string("\x01\x02", 2);
    return d;
}

OutputData cdpOnly() {
    OutputData d;
    CDPData c;
    c.SystemName = "sw-2";
    c.PowerViaMDI = CDPPowerInfo{{}, {}, false, true};
    d.CDP = c;
    return d;
}

TEST(Report, GoldenTextAndJSON) {
    struct Case {
        const char* name;
        OutputData data;
    };
    const Case cases[] = {
        {"report-empty", OutputData{}},   {"report-full", full()},
        {"report-lldp-only", lldpOnly()}, {"report-lldp-empty-records", lldpEmptyRecords()},
        {"report-cdp-only", cdpOnly()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = discoveryReportText(c.data);
        EXPECT_EQ(text, testing::golden(std::string(c.name) + ".txt", text));
        const auto json = marshalIndentJSON(c.data);
        ASSERT_TRUE(json.ok());
        EXPECT_EQ(*json, testing::golden(std::string(c.name) + ".json", *json));
    }
}

TEST(Report, EmptyResult) {
    EXPECT_EQ(discoveryReportText(OutputData{}), "No LLDP or CDP packets found in capture.\n");
    EXPECT_EQ(marshalIndentJSON(OutputData{}).value(), "{}");
}

TEST(Report, PrintLine) {
    std::string out;
    printLine(out, "System name", "sw");
    printLine(out, "Port description", "");
    EXPECT_EQ(out, "System name: sw\nPort description: (not present)\n");
}

TEST(Report, CDPPowerLine) {
    struct Case {
        CDPPowerInfo power;
        std::string line;
    };
    const Case cases[] = {
        {{{30000, 15400, 7}, {}, false, false}, "Power via MDI: available 30000 mW, 15400 mW"},
        {{{30000}, {15400}, false, false}, "Power via MDI: available 30000 mW; requested 15400 mW"},
        {{{}, {15400, 1}, false, false}, "Power via MDI: requested 15400 mW"},
        {{{}, {}, true, false}, "Power via MDI: spare-pair PSE=true, on=false"},
        {{{1}, {2}, false, true},
         "Power via MDI: available 1 mW; requested 2 mW; spare-pair PSE=false, on=true"},
        {{{}, {}, false, false}, "Power via MDI: "},
    };
    for (const Case& c : cases) {
        OutputData d;
        d.CDP = CDPData{};
        d.CDP->PowerViaMDI = c.power;
        const std::string text = discoveryReportText(d);
        EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
    }
}

TEST(Report, JSONTextEscapes) {
    struct Case {
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"<a>&b", "\"\\u003ca\\u003e\\u0026b\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
        {"\xff"
         "a\xc3",
         "\"\xef\xbf\xbd"
         "a\xef\xbf\xbd\""},
        {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},  // valid UTF-8 stays
        {"\x7f", "\"\x7f\""},
        {"line\xe2\x80\xa8para\xe2\x80\xa9", "\"line\\u2028para\\u2029\""},
    };
    for (const Case& c : cases) {
        OutputData d;
        d.CDP = CDPData{};
        d.CDP->SystemName = c.in;
        const std::string json = marshalIndentJSON(d).value();
        EXPECT_EQ(json, "{\n  \"cdp\": {\n    \"system_name\": " + c.want + "\n  }\n}") << c.in;
    }
}

}  // namespace
}  // namespace kv::discovery
