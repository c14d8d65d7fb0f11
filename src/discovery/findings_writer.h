#pragma once
// One walk over the discovery findings, and the writer it feeds: every field of the
// report is named once, with its JSON key and its text label, and the text report and
// the JSON document are two writers of the same walk.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "discovery/discovery.h"
#include "discovery/raw_tlvs.h"

namespace kv::discovery {

// How a number reads in the text report ("120", "0x6c01", "25.5 W").
using NumberText = std::string (*)(long long value);
// How a list of numbers reads in the text report; empty lists are not shown.
using NumberListText = std::string (*)(std::span<const std::uint32_t> values);

std::string decimalText(long long value);

// How a member of a record stands on the record's text line.
enum class TextForm {
    LabelEquals,  // "label=value"
    LabelSpace,   // "label value"
    ValueOnly,    // "value"
};

// One field of the findings: its JSON key, its text label and how it reads in text.
struct Field {
    std::string_view key;
    std::string_view label;
    TextForm form = TextForm::LabelEquals;
    // A zero number is no value: the JSON leaves it out, the text says "(not present)"
    // on a line of its own and leaves it out of a record's line.
    bool zeroIsAbsent = true;
    // A field without a value still has its "label: (not present)" line.
    bool lineWhenAbsent = true;
    NumberText numberText = decimalText;
    NumberListText listText = nullptr;
    // A flag shown as a word ("tagged" / "untagged"); empty: "label=true".
    std::string_view whenTrue = {};
    std::string_view whenFalse = {};
};

// How the members of a record are joined on its text line.
enum class RecordLayout {
    Settings,  // "a=1, b=2"
    Summary,   // "first (second, third)"
    Items,     // "first; second; c=1, d=2" (a run of flags between beginItem and endItem
               // is one item)
};

// One discovery protocol's part of the report.
struct Protocol {
    std::string_view key;   // "lldp"
    std::string_view name;  // "LLDP"
    bool cdp = false;       // TLV types in hexadecimal, CDP's TLV walk
};

class FindingsWriter {
  public:
    virtual ~FindingsWriter() = default;

    // A protocol with a usable frame: its fields follow until endProtocol.
    virtual void beginProtocol(const Protocol& protocol) = 0;
    virtual void endProtocol() = 0;
    // A protocol without a usable frame.
    virtual void missingProtocol(const Protocol& protocol) = 0;

    // A text value of the protocol; empty is no value.
    virtual void text(const Field& field, std::string_view value) = 0;
    // A text that qualifies the text value written just before it ("(OID: ...)").
    virtual void note(const Field& field, std::string_view value) = 0;
    virtual void number(const Field& field, long long value) = 0;
    virtual void numbers(const Field& field, std::span<const std::uint32_t> values) = 0;
    virtual void flag(const Field& field, bool value) = 0;

    // A record of the protocol (its members are numbers, number lists and flags).
    virtual void beginRecord(const Field& field, RecordLayout layout) = 0;
    virtual void endRecord() = 0;
    virtual void missingRecord(const Field& field) = 0;
    // In an Items record: the members up to endItem are one item, shown in the text
    // only when `shownInText`.
    virtual void beginItem(bool shownInText) = 0;
    virtual void endItem() = 0;

    // The kept TLV list of the protocol's frame.
    virtual void rawTLVs(const Protocol& protocol, std::span<const std::uint8_t> list) = 0;
};

// Walks the findings through `writer`, LLDP first.
void writeFindings(const OutputData& data, FindingsWriter& writer);

// Every TLV of a kept list, by the protocol's own TLV walk.
void forEachRawTLV(const Protocol& protocol, std::span<const std::uint8_t> list,
                   const RawTLVVisitor& visit);

}  // namespace kv::discovery
