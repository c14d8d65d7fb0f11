/*
 * Checks how LLDP and CDP findings are turned into report text and indented JSON. Builder
 * functions fill OutputData values, which the golden test renders in both forms and compares with
 * stored files. Smaller tests set a few fields and look for exact lines, and a recording
 * FindingsWriter walks the same data to find clashing keys and labels. The last test takes the
 * long way: built frames go into a pcapng file, are collected from it, and are then rendered.
 */
#include "discovery/report.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "discovery/findings_writer.h"
#include "discovery/frame_builder.h"
#include "discovery/pcapng_writer.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

// Fills both protocols but leaves out voice VLANs and interfaces, which voiceAndInterfaces() adds
// on top. A change here therefore alters the golden files of both cases.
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
    // The first list is the available power, of which the text line shows two values: the power
    // and the management level. The second list is the requested power.
    c.PowerViaMDI = CDPPowerInfo{{30000, 15400, 99}, {15400}, true, false};
    d.CDP = c;
    return d;
}

OutputData lldpOnly() {
    OutputData d;
    LLDPData l;
    // Quotes, angle brackets and the ampersand all have to be escaped in JSON.
    l.SystemName = "edge \"quoted\" <sw> & co";
    l.MgmtOID = std::string("\x2b\x06\x01\xff", 4);  // no address: the OID is not shown
    l.MACPHYStatus = MACPHYInfo{false, false, 16, 0};
    l.PowerViaMDI = PowerInfo{false, false, false, 2, 0, 0};
    d.LLDP = l;
    return d;
}

// The records are present but hold default values, which is not the same as an unset optional. An
// address is set here, so the two binary octets of the OID have to be rendered too.
OutputData lldpEmptyRecords() {
    OutputData d;
    d.LLDP = LLDPData{};
    d.LLDP->MACPHYStatus = MACPHYInfo{};
    d.LLDP->PowerViaMDI = PowerInfo{};
    d.LLDP->ManagementAddress = "10.0.0.1";
    d.LLDP->MgmtOID = std::string("\x01\x02", 2);
    return d;
}

// Both power lists are empty and one spare-pair flag is set, so the power line consists of the
// flags alone.
OutputData cdpOnly() {
    OutputData d;
    CDPData c;
    c.SystemName = "sw-2";
    c.PowerViaMDI = CDPPowerInfo{{}, {}, false, true};
    d.CDP = c;
    return d;
}

// Voice VLANs and the interfaces of a capture that listened on several.
OutputData voiceAndInterfaces() {
    // full() sets both protocols, and the dereferences below rely on that.
    OutputData d = full();
    d.LLDP->Interface = "eth1";
    d.LLDP->VoiceVLAN = VoicePolicyInfo{false, true, 110, 5, 46};
    d.CDP->Interface = "eth0";
    d.CDP->VoiceVLAN = 110;
    return d;
}

// A voice VLAN of 0 is a value and gets its line; an unset one gets none. For LLDP the policy
// itself is marked unknown, so its zeros are not shown as a VLAN.
OutputData voiceUnknownAndZero() {
    OutputData d;
    d.LLDP = LLDPData{};
    d.LLDP->VoiceVLAN = VoicePolicyInfo{true, false, 0, 0, 0};
    d.CDP = CDPData{};
    d.CDP->VoiceVLAN = 0;
    return d;
}

// Kept TLV lists: known and unknown types, an organizationally specific TLV, an empty
// value, and a last TLV whose length runs past the list (the dump stops before it).
OutputData rawLists() {
    using namespace testframes;
    OutputData d;
    d.LLDP = LLDPData{};
    d.LLDP->SystemName = "sw";
    // The last three octets are a TLV header with type 5 and length 16 (0x0a10, split into 7 and 9
    // bits), followed by a single octet of value.
    d.LLDP->RawTLVs =
        join({lldpChassisId(4, "ab"), lldpTlv(9, Bytes{0xff}),
              lldpNetworkPolicy(1, false, true, 110, 5, 46), lldpEnd(), Bytes{0x0a, 0x10, 'x'}});
    d.CDP = CDPData{};
    // A CDP length includes its 4 octets of header. The last entry claims 0x40 = 64 octets but has
    // 5.
    d.CDP->RawTLVs = join({cdpTextTlv(0x0001, "sw"), cdpTlv(0x0e, cdpVoIPVLANReply(110)),
                           cdpTlv(0x1234, Bytes{}), Bytes{0x00, 0x05, 0x00, 0x40, 'v'}});
    return d;
}

// The case name is also the base of the golden file names: "report-full" is compared with
// report-full.txt and report-full.json. Renaming a case means renaming both files.
TEST(Report, GoldenTextAndJSON) {
    struct Case {
        const char* name;
        OutputData data;
    };
    const Case cases[] = {
        {"report-empty", OutputData{}},
        {"report-full", full()},
        {"report-lldp-only", lldpOnly()},
        {"report-lldp-empty-records", lldpEmptyRecords()},
        {"report-cdp-only", cdpOnly()},
        {"report-voice-interfaces", voiceAndInterfaces()},
        {"report-voice-unknown", voiceUnknownAndZero()},
        {"report-raw-tlvs", rawLists()},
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

// Notes the fields the walk names, per protocol and record: a field added with a key or
// label taken already (or none) would give a JSON object with a key twice or a text line
// without its label.
class FieldNames final : public FindingsWriter {
  public:
    // Problems are collected instead of asserted on the spot, so one comparison at the end shows
    // them all.
    std::vector<std::string> problems;
    std::set<std::string> protocols;

    // Each protocol opens a scope of its own, so LLDP and CDP may use the same keys.
    void beginProtocol(const Protocol& p) override {
        protocols.insert(std::string(p.key));
        open(p.key);
    }
    void endProtocol() override { close(); }
    // Nothing is noted here, so `protocols` holds just those that had data.
    void missingProtocol(const Protocol&) override {}
    void text(const Field& f, std::string_view) override { name(f); }
    void note(const Field& f, std::string_view) override { name(f); }
    void number(const Field& f, long long) override { name(f); }
    void numbers(const Field& f, std::span<const std::uint32_t>) override { name(f); }
    void flag(const Field& f, bool) override { name(f); }
    // The record's own name is checked in the enclosing scope before its scope opens. In the
    // reverse order it would be compared with its own fields instead of its siblings.
    void beginRecord(const Field& f, RecordLayout) override {
        name(f);
        open(f.key);
    }
    void endRecord() override { close(); }
    // An absent record still takes up its key and label, but opens no scope.
    void missingRecord(const Field& f) override { name(f); }
    // Items open no scope, so a field named inside one counts towards the scope around it.
    void beginItem(bool) override {}
    void endItem() override {}
    // This call passes no Field, so one is made up here to let a clash with another field's key or
    // label show up.
    void rawTLVs(const Protocol&, std::span<const std::uint8_t>) override {
        name(Field{.key = "raw_tlvs", .label = "TLVs"});
    }

  private:
    // `where` is the path used in messages; a record with key "power" inside "lldp" would give
    // "lldp/power".
    struct Scope {
        std::string where;
        std::set<std::string> keys;
        std::set<std::string> labels;
    };
    void open(std::string_view key) {
        const std::string where = scopes_.empty() ? "" : scopes_.back().where + "/";
        scopes_.push_back({where + std::string(key), {}, {}});
    }
    void close() {
        // pop_back() on an empty vector is undefined behaviour, so an unmatched end is recorded as
        // a problem instead.
        if (scopes_.empty()) {
            problems.push_back("an end without a beginning");
        } else {
            scopes_.pop_back();
        }
    }
    // Checks one field against the innermost open scope. A field without a key or label is
    // reported and still entered, so a second one in the same scope is also reported as a
    // duplicate.
    void name(const Field& f) {
        if (scopes_.empty()) {
            problems.push_back(std::string(f.key) + " outside a protocol");
            return;
        }
        Scope& s = scopes_.back();
        if (f.key.empty() || f.label.empty()) {
            problems.push_back(s.where + ": a field without key or label");
        }
        // insert() returns false in `second` when the key was already in the set.
        if (!s.keys.insert(std::string(f.key)).second) {
            problems.push_back(s.where + ": key " + std::string(f.key) + " twice");
        }
        // Flags shown as words carry no label on the line.
        if (f.whenTrue.empty() && !s.labels.insert(std::string(f.label)).second) {
            problems.push_back(s.where + ": label " + std::string(f.label) + " twice");
        }
    }
    std::vector<Scope> scopes_;
};

TEST(Report, EveryFieldHasAKeyAndALabelOfItsOwn) {
    // The three data sets take the walk through filled fields, through absent or zero ones, and
    // through raw TLV lists.
    for (const OutputData& d : {voiceAndInterfaces(), voiceUnknownAndZero(), rawLists()}) {
        FieldNames names;
        writeFindings(d, names);
        EXPECT_EQ(names.problems, std::vector<std::string>{});
        // Guards against a walk that visits nothing and so finds no problems.
        EXPECT_EQ(names.protocols, (std::set<std::string>{"lldp", "cdp"}));
    }
}

// With neither protocol the text is a full sentence with a line feed, while the JSON is an empty
// object without one.
TEST(Report, EmptyResult) {
    EXPECT_EQ(discoveryReportText(OutputData{}), "No LLDP or CDP packets found in capture.\n");
    EXPECT_EQ(marshalIndentJSON(OutputData{}).value(), "{}");
}

// printLine appends to `out`, so the two calls add up. An empty value is replaced by a placeholder
// instead of leaving the label bare.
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
    // Values past the second available one, or past the first requested one, do not appear on the
    // line. A management level of 0xffffffff reads "no preference". The spare-pair part appears
    // once either flag is true and then shows both. With nothing set, the label still gets its
    // line.
    const Case cases[] = {
        {{{30000, 15400, 7}, {}, false, false},
         "Power via MDI: available 30000 mW, management level 15400 mW"},
        {{{15400, 0xffffffff}, {}, false, false},
         "Power via MDI: available 15400 mW, management level no preference"},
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
        // The line feeds on both sides force a match of the whole line, so surplus text at its end
        // would fail.
        EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << text;
    }
}

TEST(Report, VoiceVLANLineFollowsTheVLANLine) {
    // An untagged policy still prints its VLAN number, and a CDP value of 0 is printed while
    // nullopt gives no line.
    const struct {
        std::optional<VoicePolicyInfo> lldp;
        std::optional<std::uint16_t> cdp;
        std::string lldpLine;  // empty: no line
        std::string cdpLine;
    } cases[] = {
        {VoicePolicyInfo{false, true, 110, 5, 46}, 110,
         "Voice VLAN: 110 (tagged, priority 5, DSCP 46)", "Voice VLAN: 110"},
        {VoicePolicyInfo{false, false, 4095, 0, 0}, 0,
         "Voice VLAN: 4095 (untagged, priority 0, DSCP 0)", "Voice VLAN: 0"},
        {VoicePolicyInfo{true, false, 0, 0, 0}, std::nullopt, "Voice VLAN: (policy unknown)", ""},
        {std::nullopt, std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        OutputData d;
        d.LLDP = LLDPData{};
        d.LLDP->PortVLANID = 120;
        d.LLDP->VoiceVLAN = c.lldp;
        d.CDP = CDPData{};
        d.CDP->VoiceVLAN = c.cdp;
        const std::string text = discoveryReportText(d);
        // Searching from the section heading keeps the CDP check from matching the LLDP lines
        // above it. A failed ASSERT leaves only this lambda, so the other section is still
        // checked.
        const auto expectAfterVlanLine = [&](const char* section, const std::string& line) {
            const std::size_t at = text.find(section);
            ASSERT_NE(at, std::string::npos);
            const std::size_t vlan = text.find("Port VLAN ID: ", at);
            // One past the line feed that ends the VLAN line, which is the start of the line under
            // test.
            const std::size_t next = text.find('\n', vlan) + 1;
            const std::size_t end = text.find('\n', next);
            if (line.empty()) {
                EXPECT_FALSE(text.substr(next, end - next).starts_with("Voice VLAN")) << text;
            } else {
                EXPECT_EQ(text.substr(next, end - next), line) << text;
            }
        };
        expectAfterVlanLine("=== LLDP Data ===", c.lldpLine);
        expectAfterVlanLine("=== CDP Data ===", c.cdpLine);
    }
}

TEST(Report, JSONTextEscapes) {
    struct Case {
        std::string in;
        std::string want;
    };
    // Each octet that is not valid UTF-8 becomes U+FFFD, while valid sequences stay as they are,
    // apart from U+2028 and U+2029, which are escaped. Some literals are split because a following
    // "a" would be read as part of the hex escape. The string with a zero octet needs its explicit
    // length of 3.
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
        // Compares the whole document, so this also shows that unset CDP fields are left out.
        EXPECT_EQ(json, "{\n  \"cdp\": {\n    \"system_name\": " + c.want + "\n  }\n}") << c.in;
    }
}

// A switch (or anyone on the link) chooses the text fields of its announcements, and a
// capture file names its interfaces: escape sequences in them must reach the terminal
// as visible text, not as commands that clear it or rewrite the lines above.
TEST(Report, EscapeSequencesFromTheWireAreShownEscaped) {
    using namespace testframes;
    LldpFrameOptions lldp;
    lldp.systemName = "\x1b[2J\x1b[Hsw-evil";
    // On a terminal the carriage return and the erase sequence would wipe the real line and put
    // the forged port in its place.
    lldp.portDescription = "Gi1/0/1\r\x1b[2KPort description: Gi9/9/9";
    // The control character U+009B is written as its two UTF-8 octets. The literal is split after
    // it so that "31" is not read as more hex digits.
    lldp.systemDescription =
        "\xc2\x9b"
        "31mred\x7f\x07 Z\xc3\xbcrich";  // C1 CSI, DEL, BEL; UTF-8 kept
    lldp.managementAddresses.push_back({1, {192, 0, 2, 1}, "\x1b]0;owned\x07"});
    CdpFrameOptions cdp;
    cdp.deviceId = "sw\x1b]2;title\x1b\\";
    // The line feed tries to start a second, forged "System name" line.
    cdp.portId = "Gi1/0/2\nSystem name: forged";
    const PcapngInterface interfaces[] = {{1, 262144, "eth0\x1b[1A"}, {1, 262144, "eth1"}};

    testing::TempFile tmp("escapes.pcapng");
    {
        auto w = PcapngWriter::create(tmp.path(), interfaces);
        ASSERT_TRUE(w.ok());
        const Bytes l = buildLLDPFrame(lldp);
        const Bytes c = buildCDPFrame(cdp);
        // The LLDP frame goes to interface 0, so the escape sequence in that interface's name ends
        // up in the LLDP section.
        ASSERT_TRUE(w->writePacket(1, l, static_cast<std::uint32_t>(l.size()), 0).ok());
        ASSERT_TRUE(w->writePacket(2, c, static_cast<std::uint32_t>(c.size()), 1).ok());
        ASSERT_TRUE(w->close().ok());
    }
    auto data = collectDiscoveryProtocolsFromPcapng(tmp.path());
    ASSERT_TRUE(data.ok());
    // Both frames must have been recognised; otherwise the checks below would look at half a
    // report.
    ASSERT_TRUE(data->LLDP && data->CDP);
    const std::string text = discoveryReportText(*data);

    // Nothing a terminal acts on is left but the report's own line feeds.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed; without the cast an octet such as 0xc3 would be negative and fail
        // the comparison with 0x20.
        const auto b = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f)) << "byte " << i << ": " << text;
        // In UTF-8 the control characters U+0080 to U+009F are c2 followed by 80 to 9f. From c2 a0
        // on the characters are printable and allowed.
        if (b == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0x9f) << "C1 at " << i << ": " << text;
        }
    }
    // Control characters appear as \x and two hex digits; U+009B gives one \x9b, not its two
    // octets. A backslash in the input stays single, as the end of the CDP name shows, and the
    // UTF-8 letter is kept.
    for (const char* line : {
             "Interface: eth0\\x1b[1A\n",
             "System name: \\x1b[2J\\x1b[Hsw-evil\n",
             "System description: \\x9b31mred\\x7f\\x07 Z\xc3\xbcrich\n",
             "Port description: Gi1/0/1\\x0d\\x1b[2KPort description: Gi9/9/9\n",
             "Management address: 192.0.2.1 (OID: \\x1b]0;owned\\x07)\n",
             "System name: sw\\x1b]2;title\\x1b\\\n",
             "Port description: Gi1/0/2\\x0aSystem name: forged\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    }
    // One line per field: the forged lines did not become lines of their own.
    EXPECT_EQ(text.find("\nPort description: Gi9/9/9"), std::string::npos);
    // The leading line feed matters: the forged words do occur in the text, but not at the start
    // of a line.
    EXPECT_EQ(text.find("\nSystem name: forged"), std::string::npos);

    // The JSON document keeps the values, with JSON's own escapes.
    const std::string json = marshalIndentJSON(*data).value();
    EXPECT_NE(json.find("\"system_name\": \"\\u001b[2J\\u001b[Hsw-evil\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"interface\": \"eth0\\u001b[1A\""), std::string::npos) << json;
}

}  // namespace
}  // namespace kv::discovery
