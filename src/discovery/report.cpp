#include "discovery/report.h"

#include <cstdint>
#include <vector>

#include "common/json_string.h"
#include "common/utf8.h"

namespace kv::discovery {

namespace {

std::string num(long long v) {
    return std::to_string(v);
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

void printVlanLine(std::string& out, int vlan) {
    if (vlan != 0) {
        out += "Port VLAN ID: " + num(vlan) + "\n";
    } else {
        out += "Port VLAN ID: (not present)\n";
    }
}

void printLLDP(std::string& out, const LLDPData& d) {
    out += "=== LLDP Data ===\n";
    printLine(out, "System name", d.SystemName);
    printLine(out, "System description", d.SystemDescription);
    printLine(out, "Port description", d.PortDescription);
    printVlanLine(out, d.PortVLANID);
    if (d.ManagementAddress.empty()) {
        out += "Management address: (not present)\n";
    } else if (!d.MgmtOID.empty()) {
        out += "Management address: " + d.ManagementAddress + " (OID: " + d.MgmtOID + ")\n";
    } else {
        out += "Management address: " + d.ManagementAddress + "\n";
    }
    out += "MAC/PHY configuration/status: ";
    if (const auto& m = d.MACPHYStatus) {
        out += "AutoNeg supported=" + boolText(m->AutoNegSupported) +
               ", enabled=" + boolText(m->AutoNegEnabled);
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
        if (p->RequestedW != 0) {
            out += ", requested=" + num(p->RequestedW) + " W";
        }
        if (p->AllocatedW != 0) {
            out += ", allocated=" + num(p->AllocatedW) + " W";
        }
        out += "\n";
    } else {
        out += "(not present)\n";
    }
}

void printCDP(std::string& out, const CDPData& d) {
    out += "=== CDP Data ===\n";
    printLine(out, "System name", d.SystemName);
    printLine(out, "System description", d.SystemDescription);
    printLine(out, "Port description", d.PortDescription);
    printVlanLine(out, d.PortVLANID);
    printLine(out, "Management address", d.ManagementAddress);
    out += "Power via MDI: ";
    if (const auto& p = d.PowerViaMDI) {
        std::vector<std::string> items;
        if (p->PowerAvailableMW.size() >= 2) {
            items.push_back("available " + num(p->PowerAvailableMW[0]) + " mW, " +
                            num(p->PowerAvailableMW[1]) + " mW");
        } else if (p->PowerAvailableMW.size() == 1) {
            items.push_back("available " + num(p->PowerAvailableMW[0]) + " mW");
        }
        if (!p->PowerRequestedMW.empty()) {
            items.push_back("requested " + num(p->PowerRequestedMW[0]) + " mW");
        }
        if (p->SparePairPSE || p->SparePairPSEOn) {
            items.push_back("spare-pair PSE=" + boolText(p->SparePairPSE) +
                            ", on=" + boolText(p->SparePairPSEOn));
        }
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

// ---- JSON ----

// Writes an object member by member with the two-blank indent; members are only
// written when the caller decides they are not empty.
class JSONObject {
  public:
    JSONObject(std::string& out, int level) : out_(out), level_(level) {}

    void text(std::string_view name, std::string_view value) {
        if (!value.empty()) {
            kv::appendJsonString(key(name), value);
        }
    }
    void integer(std::string_view name, long long value) {
        if (value != 0) {
            key(name) += num(value);
        }
    }
    void boolean(std::string_view name, bool value) { key(name) += boolText(value); }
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
        key(name);
        return JSONObject(out_, level_ + 1);
    }
    void open() { out_ += "{"; }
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
};

void writeLLDP(JSONObject o, const LLDPData& d) {
    o.open();
    o.text("system_name", d.SystemName);
    o.text("system_description", d.SystemDescription);
    o.text("port_description", d.PortDescription);
    o.integer("port_vlan_id", d.PortVLANID);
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
        n.integer("requested_w", p->RequestedW);
        n.integer("allocated_w", p->AllocatedW);
        n.close();
    }
    o.close();
}

void writeCDP(JSONObject o, const CDPData& d) {
    o.open();
    o.text("system_name", d.SystemName);
    o.text("system_description", d.SystemDescription);
    o.text("port_description", d.PortDescription);
    o.integer("port_vlan_id", d.PortVLANID);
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
    o.close();
}

}  // namespace

void printLine(std::string& out, std::string_view label, std::string_view value) {
    out.append(label);
    if (value.empty()) {
        out += ": (not present)\n";
    } else {
        out += ": ";
        out.append(value);
        out += "\n";
    }
}

std::string discoveryReportText(const OutputData& data) {
    std::string out;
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
    return out;
}

void printDiscoveryData(const OutputData& data, std::FILE* out) {
    const std::string text = discoveryReportText(data);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

kv::Result<std::string> marshalIndentJSON(const OutputData& data) {
    std::string out;
    JSONObject root(out, 0);
    root.open();
    if (data.LLDP) {
        writeLLDP(root.object("lldp"), *data.LLDP);
    }
    if (data.CDP) {
        writeCDP(root.object("cdp"), *data.CDP);
    }
    root.close();
    return out;
}

}  // namespace kv::discovery
