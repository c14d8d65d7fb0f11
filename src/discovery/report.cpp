/*
 * Turns the findings of a capture into a text report and into an indented JSON document. The text
 * path appends to one string: a section or a "not found" line per protocol, then the dumps of the
 * TLV lists that were kept. The JSON path goes through JSONObject, whose nested objects share one
 * output string, so a nested object must be opened, filled and closed before its parent writes
 * again. The two paths treat absent values by their own rules, so a new field needs code in both.
 */
#include "discovery/report.h"

#include <cstdint>
#include <vector>

#include "common/json_string.h"
#include "common/utf8.h"
#include "common/visible_text.h"
#include "discovery/cdp.h"
#include "discovery/lldp.h"
#include "discovery/raw_tlvs.h"

namespace kv::discovery {

namespace {

// The management power level of a switch without a preference (all bits set).
constexpr std::uint32_t kNoPowerLevelPreference = 0xffffffff;

std::string num(long long v) {
    return std::to_string(v);
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// Pads with zeros to four digits: 0x1a gives "001a". The buffer has room for seven digits and the
// terminator; snprintf cuts anything longer.
std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

// Tenths of a watt as watts with one decimal: 130 -> "13.0".
std::string watts(unsigned tenths) {
    // Quotient and remainder keep this in integers: 5 gives "0.5" and 154 gives "15.4".
    return num(tenths / 10) + "." + num(tenths % 10);
}

// Zero counts as no VLAN. The text says so in a line of its own, while the JSON leaves the member
// out.
void printVlanLine(std::string& out, int vlan) {
    if (vlan != 0) {
        out += "Port VLAN ID: " + num(vlan) + "\n";
    } else {
        out += "Port VLAN ID: (not present)\n";
    }
}

// The interface line, only for a capture that holds several interfaces.
void printInterfaceLine(std::string& out, const std::string& name) {
    if (!name.empty()) {
        out += "Interface: " + kv::visibleText(name) + "\n";
    }
}

// Without a policy there is no line at all, unlike the port VLAN. An unknown policy gets a line
// without its numbers, as the JSON also leaves them out.
void printVoiceLine(std::string& out, const std::optional<VoicePolicyInfo>& v) {
    if (!v) {
        return;
    }
    if (v->UnknownPolicy) {
        out += "Voice VLAN: (policy unknown)\n";
        return;
    }
    // VLAN 30, tagged, priority 5 and DSCP 46 give "Voice VLAN: 30 (tagged, priority 5, DSCP 46)".
    // Zeros are printed here too.
    out += "Voice VLAN: " + num(v->VLANID) + " (" + (v->Tagged ? "tagged" : "untagged") +
           ", priority " + num(v->Priority) + ", DSCP " + num(v->DSCP) + ")\n";
}

void printLLDP(std::string& out, const LLDPData& d) {
    out += "=== LLDP Data ===\n";
    printInterfaceLine(out, d.Interface);
    printLine(out, "System name", d.SystemName);
    printLine(out, "System description", d.SystemDescription);
    printLine(out, "Port description", d.PortDescription);
    printVlanLine(out, d.PortVLANID);
    printVoiceLine(out, d.VoiceVLAN);
    // The OID only qualifies an address: without an address it is not shown, even when it is set.
    if (d.ManagementAddress.empty()) {
        out += "Management address: (not present)\n";
    } else if (!d.MgmtOID.empty()) {
        out += "Management address: " + kv::visibleText(d.ManagementAddress) +
               " (OID: " + kv::visibleText(d.MgmtOID) + ")\n";
    } else {
        out += "Management address: " + kv::visibleText(d.ManagementAddress) + "\n";
    }
    out += "MAC/PHY configuration/status: ";
    // Tests that the status is there and binds it in one step; the label is already written, so
    // both branches must finish the line.
    if (const auto& m = d.MACPHYStatus) {
        out += "AutoNeg supported=" + boolText(m->AutoNegSupported) +
               ", enabled=" + boolText(m->AutoNegEnabled);
        // Zero means nothing to report for the type and the capability, so each is left out on its
        // own.
        if (m->MAUType != 0) {
            out += ", MAU type=" + num(m->MAUType);
        }
        if (m->AutoNegCapability != 0) {
            out += ", capability=0x" + hex4(m->AutoNegCapability);
        }
        out += "\n";
    } else {
        out += "(not present)\n";
    }
    out += "Power via MDI: ";
    if (const auto& p = d.PowerViaMDI) {
        out += "Port class PSE=" + boolText(p->PortClassPSE);
        out +=
            ", PSE supported=" + boolText(p->PSESupported) + ", enabled=" + boolText(p->PSEEnabled);
        if (p->PSEClass != 0) {
            out += ", class=" + num(p->PSEClass);
        }
        // The frame carries tenths of a watt.
        if (p->RequestedW != 0) {
            out += ", requested=" + watts(p->RequestedW) + " W";
        }
        if (p->AllocatedW != 0) {
            out += ", allocated=" + watts(p->AllocatedW) + " W";
        }
        out += "\n";
    } else {
        out += "(not present)\n";
    }
}

// Differs from the LLDP section in that the voice VLAN is a bare number, and the power line is
// built from a list of items because any of them may be missing.
void printCDP(std::string& out, const CDPData& d) {
    out += "=== CDP Data ===\n";
    printInterfaceLine(out, d.Interface);
    printLine(out, "System name", d.SystemName);
    printLine(out, "System description", d.SystemDescription);
    printLine(out, "Port description", d.PortDescription);
    printVlanLine(out, d.PortVLANID);
    if (d.VoiceVLAN) {
        out += "Voice VLAN: " + num(*d.VoiceVLAN) + "\n";
    }
    printLine(out, "Management address", d.ManagementAddress);
    out += "Power via MDI: ";
    if (const auto& p = d.PowerViaMDI) {
        std::vector<std::string> items;
        // The Power Available TLV's two values: the power available to the port and the
        // management power level, where all ones means the switch has no preference.
        if (p->PowerAvailableMW.size() >= 2) {
            // Only the first two values are read; the JSON lists all of them. The values 15400 and
            // 0xffffffff give "available 15400 mW, management level no preference".
            const std::uint32_t level = p->PowerAvailableMW[1];
            items.push_back("available " + num(p->PowerAvailableMW[0]) + " mW, management level " +
                            (level == kNoPowerLevelPreference ? std::string("no preference")
                                                              : num(level) + " mW"));
        } else if (p->PowerAvailableMW.size() == 1) {
            items.push_back("available " + num(p->PowerAvailableMW[0]) + " mW");
        }
        // The text shows just the first requested value, while the JSON array has the full list.
        if (!p->PowerRequestedMW.empty()) {
            items.push_back("requested " + num(p->PowerRequestedMW[0]) + " mW");
        }
        // Shown when either flag is set, and then with both, so that a pair that is off but
        // supported can be told apart.
        if (p->SparePairPSE || p->SparePairPSEOn) {
            items.push_back("spare-pair PSE=" + boolText(p->SparePairPSE) +
                            ", on=" + boolText(p->SparePairPSEOn));
        }
        // The separator goes before every item but the first. With no items the line ends after
        // its label.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += "; ";
            }
            out += items[i];
        }
        out += "\n";
    } else {
        out += "(not present)\n";
    }
}

// "type 1 (Chassis ID), length 7: 04 00 1c 7f 3a 10 00", one line per TLV; CDP types in
// hexadecimal as the protocol writes them. The length is the value's.
void printRawTLVs(std::string& out, std::string_view title,
                  const std::optional<std::vector<std::uint8_t>>& list, bool cdp) {
    // No list means the TLVs were not kept, so not even the title appears. A list that is kept but
    // empty still gets its title and the closing blank line.
    if (!list) {
        return;
    }
    out += title;
    out += "\n";
    // One callback serves both protocols; `cdp` selects the form of the type here and the walker
    // below, so the two cannot disagree.
    const auto line = [&](const RawTLVView& t) {
        out += "type ";
        out += cdp ? "0x" + hex4(t.type) : num(t.type);
        if (!t.name.empty()) {
            out += " (";
            out.append(t.name);
            out += ")";
        }
        out += ", length " + num(static_cast<long long>(t.value.size()));
        // A TLV without a value ends after "length 0", with no colon.
        if (!t.value.empty()) {
            out += ": " + hexOctets(t.value, " ");
        }
        out += "\n";
    };
    if (cdp) {
        forEachCDPTLV(*list, line);
    } else {
        forEachLLDPTLV(*list, line);
    }
    out += "\n";
}

// ---- JSON ----

// Writes an object member by member with the two-blank indent; members are only
// written when the caller decides they are not empty.
class JSONObject {
  public:
    // Keeps a reference to the output, which must outlive the object. The level is that of the
    // object's own braces: its members are indented one level deeper. Creating the object writes
    // nothing; `open` does.
    JSONObject(std::string& out, int level) : out_(out), level_(level) {}

    // An empty value leaves no trace: the test comes before `key`, which would already write the
    // comma and count the member.
    void text(std::string_view name, std::string_view value) {
        if (!value.empty()) {
            kv::appendJsonString(key(name), value);
        }
    }
    // Drops zero. Use `number` where zero is a real value, such as a VLAN priority of 0.
    void integer(std::string_view name, long long value) {
        if (value != 0) {
            key(name) += num(value);
        }
    }
    // False is written as well, so a reader can tell false from a record that is absent.
    void boolean(std::string_view name, bool value) { key(name) += boolText(value); }
    // Members written also when zero or empty.
    void number(std::string_view name, long long value) { key(name) += num(value); }
    void string(std::string_view name, std::string_view value) {
        kv::appendJsonString(key(name), value);
    }
    // Puts each value on its own line, two levels below the object's braces, and the closing
    // bracket in line with the member's name. An empty list writes no member.
    void numbers(std::string_view name, const std::vector<std::uint32_t>& values) {
        if (values.empty()) {
            return;
        }
        key(name) += "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ += i == 0 ? "\n" : ",\n";
            indent(level_ + 2);
            out_ += num(values[i]);
        }
        out_ += "\n";
        indent(level_ + 1);
        out_ += "]";
    }
    // Starts a nested object member; the caller fills it and calls `close` on it.
    JSONObject object(std::string_view name) {
        // Only the name is written here. The nested object starts with a member count of its own,
        // so its first member gets no comma whatever the parent has written.
        key(name);
        return JSONObject(out_, level_ + 1);
    }
    // An array member whose elements are objects: `element` starts one, `closeArray`
    // ends the array.
    void openArray(std::string_view name) {
        key(name) += "[";
        // The object has a single element counter, so one array must be closed before the next is
        // opened.
        elements_ = 0;
    }
    JSONObject element() {
        // The counter decides the comma: 0 gives a line feed only, later elements ",\n" first.
        out_ += elements_++ == 0 ? "\n" : ",\n";
        indent(level_ + 2);
        return JSONObject(out_, level_ + 2);
    }
    void closeArray() {
        // With no elements the bracket closes on the same line, giving "[]".
        if (elements_ > 0) {
            out_ += "\n";
            indent(level_ + 1);
        }
        out_ += "]";
    }
    void open() { out_ += "{"; }
    // The closing brace gets its own line only when there were members; otherwise the result is
    // "{}".
    void close() {
        if (members_ == 0) {
            out_ += "}";
            return;
        }
        out_ += "\n";
        indent(level_);
        out_ += "}";
    }

  private:
    // Writes everything before a member's value: the comma owed to the member before it, the line
    // feed, the indent, the name and the colon. It returns the output so that the caller appends
    // the value at once; each call must be followed by exactly one value, or the JSON breaks.
    std::string& key(std::string_view name) {
        out_ += members_++ == 0 ? "\n" : ",\n";
        indent(level_ + 1);
        kv::appendJsonString(out_, name);
        out_ += ": ";
        return out_;
    }
    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    std::string& out_;
    int level_;
    int members_ = 0;
    int elements_ = 0;
};

// "raw_tlvs": one object per TLV with its type, name (when known), the value's length
// and the value in hexadecimal.
void writeRawTLVs(JSONObject& o, const std::optional<std::vector<std::uint8_t>>& list, bool cdp) {
    // The member is missing when the list was not kept, but "[]" when it was kept and holds no
    // TLVs.
    if (!list) {
        return;
    }
    o.openArray("raw_tlvs");
    const auto member = [&](const RawTLVView& t) {
        // Each element is closed before the visitor returns, so the next one starts after a
        // complete object. In an object at level 1 the elements are at level 3, which is six
        // blanks.
        JSONObject e = o.element();
        e.open();
        e.number("type", t.type);
        e.text("name", t.name);
        e.number("length", static_cast<long long>(t.value.size()));
        // Written even when empty, so "length": 0 comes with "value": "".
        e.string("value", hexOctets(t.value, ""));
        e.close();
    };
    if (cdp) {
        forEachCDPTLV(*list, member);
    } else {
        forEachLLDPTLV(*list, member);
    }
    o.closeArray();
}

// Takes the object by value: the caller has written the name, and this function opens, fills and
// closes the braces.
void writeLLDP(JSONObject o, const LLDPData& d) {
    o.open();
    o.text("interface", d.Interface);
    o.text("system_name", d.SystemName);
    o.text("system_description", d.SystemDescription);
    o.text("port_description", d.PortDescription);
    o.integer("port_vlan_id", d.PortVLANID);
    if (const auto& v = d.VoiceVLAN) {
        JSONObject n = o.object("voice_vlan");
        n.open();
        // The numbers are left out for an unknown policy, so a reader must look for
        // "unknown_policy" before it expects "vlan_id".
        if (v->UnknownPolicy) {
            n.boolean("unknown_policy", true);
        } else {
            n.number("vlan_id", v->VLANID);
            n.boolean("tagged", v->Tagged);
            n.number("priority", v->Priority);
            n.number("dscp", v->DSCP);
        }
        n.close();
    }
    o.text("management_address", d.ManagementAddress);
    o.text("mgmt_oid", d.MgmtOID);
    if (const auto& m = d.MACPHYStatus) {
        JSONObject n = o.object("macphy_status");
        n.open();
        n.boolean("autoneg_supported", m->AutoNegSupported);
        n.boolean("autoneg_enabled", m->AutoNegEnabled);
        n.integer("mau_type", m->MAUType);
        n.integer("autoneg_capability", m->AutoNegCapability);
        n.close();
    }
    if (const auto& p = d.PowerViaMDI) {
        JSONObject n = o.object("power_via_mdi");
        n.open();
        n.boolean("port_class_pse", p->PortClassPSE);
        n.boolean("pse_supported", p->PSESupported);
        n.boolean("pse_enabled", p->PSEEnabled);
        n.integer("pse_class", p->PSEClass);
        // The number is not converted: what the text report prints as "13.0 W" is 130 here, and
        // the same holds for the allocated power.
        n.integer("requested_w", p->RequestedW);
        n.integer("allocated_w", p->AllocatedW);
        n.close();
    }
    writeRawTLVs(o, d.RawTLVs, false);
    o.close();
}

void writeCDP(JSONObject o, const CDPData& d) {
    o.open();
    o.text("interface", d.Interface);
    o.text("system_name", d.SystemName);
    o.text("system_description", d.SystemDescription);
    o.text("port_description", d.PortDescription);
    o.integer("port_vlan_id", d.PortVLANID);
    // Tested for presence and not for zero, so a voice VLAN of 0 is still written.
    if (d.VoiceVLAN) {
        JSONObject n = o.object("voice_vlan");
        n.open();
        n.number("vlan_id", *d.VoiceVLAN);
        n.close();
    }
    o.text("management_address", d.ManagementAddress);
    if (const auto& p = d.PowerViaMDI) {
        JSONObject n = o.object("power_via_mdi");
        n.open();
        n.numbers("power_available_mw", p->PowerAvailableMW);
        n.numbers("power_requested_mw", p->PowerRequestedMW);
        n.boolean("spare_pair_pse", p->SparePairPSE);
        n.boolean("spare_pair_pse_on", p->SparePairPSEOn);
        n.close();
    }
    writeRawTLVs(o, d.RawTLVs, true);
    o.close();
}

}  // namespace

// Appends the label as it is and escapes only the value, so labels must be plain text from the
// program.
void printLine(std::string& out, std::string_view label, std::string_view value) {
    out.append(label);
    if (value.empty()) {
        out += ": (not present)\n";
    } else {
        out += ": ";
        out += kv::visibleText(value);
        out += "\n";
    }
}

std::string discoveryReportText(const OutputData& data) {
    std::string out;
    // With neither protocol found, one sentence replaces the two "not found" lines below.
    if (!data.LLDP && !data.CDP) {
        return "No LLDP or CDP packets found in capture.\n";
    }
    if (data.LLDP) {
        printLLDP(out, *data.LLDP);
    } else {
        out += "No LLDP packet found in capture.\n";
    }
    out += "\n";
    if (data.CDP) {
        printCDP(out, *data.CDP);
    } else {
        out += "No CDP packet found in capture.\n";
    }
    out += "\n";
    // The raw dump follows the report, only for the frames whose TLVs were kept.
    if (data.LLDP) {
        // Both dumps come after both sections, so keeping the TLVs does not change the report
        // above them.
        printRawTLVs(out, "=== LLDP TLVs ===", data.LLDP->RawTLVs, false);
    }
    if (data.CDP) {
        printRawTLVs(out, "=== CDP TLVs ===", data.CDP->RawTLVs, true);
    }
    return out;
}

void printDiscoveryData(const OutputData& data, std::FILE* out) {
    const std::string text = discoveryReportText(data);
    // Written by size and not as a C string, so the text needs no terminator; the flush pushes it
    // out of the stdio buffer.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

kv::Result<std::string> marshalIndentJSON(const OutputData& data) {
    std::string out;
    JSONObject root(out, 0);
    root.open();
    if (data.LLDP) {
        // The name and the nested object are made in the call, and the object is complete on
        // return, so the root may go on to "cdp". With no protocol the root has no members and
        // closes as "{}".
        writeLLDP(root.object("lldp"), *data.LLDP);
    }
    if (data.CDP) {
        writeCDP(root.object("cdp"), *data.CDP);
    }
    root.close();
    return out;
}

}  // namespace kv::discovery
