// The fields of the discovery report, each with its JSON key, its text label and how it
// reads in text, in the order both outputs show them. A new field is added here.

#include "discovery/findings_writer.h"

#include <cstdio>

namespace kv::discovery {

namespace {

// The management power level of a switch without a preference (all bits set).
constexpr std::uint32_t kNoPowerLevelPreference = 0xffffffff;

constexpr Protocol kLLDP{"lldp", "LLDP", false};
// The last member is true so that forEachRawTLV takes the CDP walk for this protocol.
constexpr Protocol kCDP{"cdp", "CDP", true};

// Pads to four digits: 27649 gives "0x6c01" and 1 gives "0x0001". The buffer has room for the
// longest result, since a 32-bit value needs the prefix, eight digits and the terminator, 11 bytes
// in all.
std::string hexText(long long value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(value));
    return buf;
}

// Tenths of a watt as watts with one decimal: 130 -> "13.0 W".
std::string wattsText(long long tenths) {
    // Needs a value of zero or more, because a negative remainder would put a second sign after
    // the point. The decoder fills both fields that use this from unsigned 16-bit numbers; 255
    // splits into 25 and 5 and reads "25.5 W".
    return decimalText(tenths / 10) + "." + decimalText(tenths % 10) + " W";
}

// The Power Available TLV's two values: the power available to the port and the
// management power level, where all ones means the switch has no preference.
std::string powerAvailableText(std::span<const std::uint32_t> mw) {
    // The first element is read without a test, so a writer may call this only for a list that is
    // not empty. The second value is optional: a list of one ends after "mW".
    std::string text = decimalText(mw[0]) + " mW";
    if (mw.size() >= 2) {
        text +=
            ", management level " + (mw[1] == kNoPowerLevelPreference ? std::string("no preference")
                                                                      : decimalText(mw[1]) + " mW");
    }
    return text;
}

// Has the same precondition as powerAvailableText: the list must hold at least one value.
std::string powerRequestedText(std::span<const std::uint32_t> mw) {
    return decimalText(mw[0]) + " mW";
}

// Both protocols.
constexpr Field kInterface{.key = "interface", .label = "Interface", .lineWhenAbsent = false};
constexpr Field kSystemName{.key = "system_name", .label = "System name"};
constexpr Field kSystemDescription{.key = "system_description", .label = "System description"};
constexpr Field kPortDescription{.key = "port_description", .label = "Port description"};
constexpr Field kPortVLANID{.key = "port_vlan_id", .label = "Port VLAN ID"};
// A switch without a voice VLAN gets no line for it in the text, unlike the fields that say "(not
// present)".
constexpr Field kVoiceVLAN{.key = "voice_vlan", .label = "Voice VLAN", .lineWhenAbsent = false};
// VLAN 0 is a value a switch can really announce, so zero must not count as absent here; the same
// goes for the priority and DSCP fields below.
constexpr Field kVoiceVLANID{
    .key = "vlan_id", .label = "VLAN", .form = TextForm::ValueOnly, .zeroIsAbsent = false};
constexpr Field kManagementAddress{.key = "management_address", .label = "Management address"};
constexpr Field kPowerViaMDI{.key = "power_via_mdi", .label = "Power via MDI"};

// LLDP.
constexpr Field kVoiceUnknownPolicy{
    .key = "unknown_policy", .label = "unknown policy", .whenTrue = "(policy unknown)"};
// Both words are set because "untagged" is information too.
constexpr Field kVoiceTagged{
    .key = "tagged", .label = "tagged", .whenTrue = "tagged", .whenFalse = "untagged"};
constexpr Field kVoicePriority{
    .key = "priority", .label = "priority", .form = TextForm::LabelSpace, .zeroIsAbsent = false};
constexpr Field kVoiceDSCP{
    .key = "dscp", .label = "DSCP", .form = TextForm::LabelSpace, .zeroIsAbsent = false};
constexpr Field kMgmtOID{.key = "mgmt_oid", .label = "OID"};
constexpr Field kMACPHYStatus{.key = "macphy_status", .label = "MAC/PHY configuration/status"};
constexpr Field kAutoNegSupported{.key = "autoneg_supported", .label = "AutoNeg supported"};
// The short label makes sense only right after "AutoNeg supported" on the same text line, so
// writeLLDP has to keep the two flags next to each other. The "enabled" and "class" labels of the
// PSE fields depend on their order in the same way.
constexpr Field kAutoNegEnabled{.key = "autoneg_enabled", .label = "enabled"};
constexpr Field kMAUType{.key = "mau_type", .label = "MAU type"};
// A set of capability bits, hence hexadecimal in the text.
constexpr Field kAutoNegCapability{
    .key = "autoneg_capability", .label = "capability", .numberText = hexText};
constexpr Field kPortClassPSE{.key = "port_class_pse", .label = "Port class PSE"};
constexpr Field kPSESupported{.key = "pse_supported", .label = "PSE supported"};
constexpr Field kPSEEnabled{.key = "pse_enabled", .label = "enabled"};
constexpr Field kPSEClass{.key = "pse_class", .label = "class"};
// The frame carries tenths of a watt; the JSON keeps them.
constexpr Field kRequestedW{.key = "requested_w", .label = "requested", .numberText = wattsText};
constexpr Field kAllocatedW{.key = "allocated_w", .label = "allocated", .numberText = wattsText};

// CDP.
constexpr Field kPowerAvailableMW{.key = "power_available_mw",
                                  .label = "available",
                                  .form = TextForm::LabelSpace,
                                  .listText = powerAvailableText};
// The text shows the first value of the list.
constexpr Field kPowerRequestedMW{.key = "power_requested_mw",
                                  .label = "requested",
                                  .form = TextForm::LabelSpace,
                                  .listText = powerRequestedText};
constexpr Field kSparePairPSE{.key = "spare_pair_pse", .label = "spare-pair PSE"};
constexpr Field kSparePairPSEOn{.key = "spare_pair_pse_on", .label = "on"};

// A record of the protocol: its members, written by `members`, when it is present.
template <typename T, typename Members>
void writeRecord(FindingsWriter& w, const Field& field, RecordLayout layout,
                 const std::optional<T>& value, Members members) {
    // An absent record is still reported to the writer, which gets the field and with it
    // lineWhenAbsent.
    if (!value) {
        w.missingRecord(field);
        return;
    }
    // The begin and end calls are paired here, so a members function may return early without
    // leaving the record open.
    w.beginRecord(field, layout);
    members(*value);
    w.endRecord();
}

void writeRawTLVs(FindingsWriter& w, const Protocol& protocol,
                  const std::optional<std::vector<std::uint8_t>>& list) {
    // Without a kept list the writer gets no call at all; a list that is present but empty is
    // still passed on.
    if (list) {
        w.rawTLVs(protocol, *list);
    }
}

// The fields both protocols have: where the frame came from, the switch and its port.
template <typename Data>
void writeSwitchAndPort(FindingsWriter& w, const Data& d) {
    // The calls compile for both data types because these members have the same names in each; the
    // order of the calls is the order of the output.
    w.text(kInterface, d.Interface);
    w.text(kSystemName, d.SystemName);
    w.text(kSystemDescription, d.SystemDescription);
    w.text(kPortDescription, d.PortDescription);
    w.number(kPortVLANID, d.PortVLANID);
}

void writeLLDP(FindingsWriter& w, const LLDPData& d) {
    w.beginProtocol(kLLDP);
    writeSwitchAndPort(w, d);
    writeRecord(w, kVoiceVLAN, RecordLayout::Summary, d.VoiceVLAN, [&](const VoicePolicyInfo& v) {
        // With an unknown policy decodeVoicePolicy leaves the other members undecoded. Writing
        // them would show their defaults as announced values, since a zero VLAN, priority or DSCP
        // is not treated as absent. The return leaves only the lambda, and writeRecord still ends
        // the record.
        if (v.UnknownPolicy) {
            w.flag(kVoiceUnknownPolicy, true);
            return;
        }
        // The VLAN has to come first, as the Summary layout puts the first member in front of the
        // parentheses: "120 (tagged, priority 5, DSCP 46)".
        w.number(kVoiceVLANID, v.VLANID);
        w.flag(kVoiceTagged, v.Tagged);
        w.number(kVoicePriority, v.Priority);
        w.number(kVoiceDSCP, v.DSCP);
    });
    w.text(kManagementAddress, d.ManagementAddress);
    // Must directly follow the management address, because a note qualifies the text value written
    // just before it.
    w.note(kMgmtOID, d.MgmtOID);
    writeRecord(w, kMACPHYStatus, RecordLayout::Settings, d.MACPHYStatus, [&](const MACPHYInfo& m) {
        w.flag(kAutoNegSupported, m.AutoNegSupported);
        w.flag(kAutoNegEnabled, m.AutoNegEnabled);
        w.number(kMAUType, m.MAUType);
        w.number(kAutoNegCapability, m.AutoNegCapability);
    });
    writeRecord(w, kPowerViaMDI, RecordLayout::Settings, d.PowerViaMDI, [&](const PowerInfo& p) {
        w.flag(kPortClassPSE, p.PortClassPSE);
        w.flag(kPSESupported, p.PSESupported);
        w.flag(kPSEEnabled, p.PSEEnabled);
        w.number(kPSEClass, p.PSEClass);
        w.number(kRequestedW, p.RequestedW);
        w.number(kAllocatedW, p.AllocatedW);
    });
    writeRawTLVs(w, kLLDP, d.RawTLVs);
    w.endProtocol();
}

void writeCDP(FindingsWriter& w, const CDPData& d) {
    w.beginProtocol(kCDP);
    writeSwitchAndPort(w, d);
    // CDP gives only the VLAN number, yet it is written as a record with one member, so that both
    // protocols use the same keys.
    writeRecord(w, kVoiceVLAN, RecordLayout::Summary, d.VoiceVLAN,
                [&](std::uint16_t vlan) { w.number(kVoiceVLANID, vlan); });
    w.text(kManagementAddress, d.ManagementAddress);
    writeRecord(w, kPowerViaMDI, RecordLayout::Items, d.PowerViaMDI, [&](const CDPPowerInfo& p) {
        w.numbers(kPowerAvailableMW, p.PowerAvailableMW);
        w.numbers(kPowerRequestedMW, p.PowerRequestedMW);
        // The two flags form one item of the text line, hidden when both are false. They are
        // passed to the writer even then, so a writer other than the text one can still output
        // them.
        w.beginItem(p.SparePairPSE || p.SparePairPSEOn);
        w.flag(kSparePairPSE, p.SparePairPSE);
        w.flag(kSparePairPSEOn, p.SparePairPSEOn);
        w.endItem();
    });
    writeRawTLVs(w, kCDP, d.RawTLVs);
    w.endProtocol();
}

}  // namespace

std::string decimalText(long long value) {
    return std::to_string(value);
}

// Each protocol leads either to its fields or to a missingProtocol call, so a writer hears about
// both in every run.
void writeFindings(const OutputData& data, FindingsWriter& writer) {
    if (data.LLDP) {
        writeLLDP(writer, *data.LLDP);
    } else {
        writer.missingProtocol(kLLDP);
    }
    if (data.CDP) {
        writeCDP(writer, *data.CDP);
    } else {
        writer.missingProtocol(kCDP);
    }
}

void forEachRawTLV(const Protocol& protocol, std::span<const std::uint8_t> list,
                   const RawTLVVisitor& visit) {
    // The flag decides, not the key, because the two protocols lay out their TLV headers
    // differently.
    if (protocol.cdp) {
        forEachCDPTLV(list, visit);
    } else {
        forEachLLDPTLV(list, visit);
    }
}

}  // namespace kv::discovery
