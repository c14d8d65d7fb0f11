// The text report: one section per protocol with a line per field, then the raw dump of
// the kept TLV lists.

#include <cstdint>
#include <vector>

#include "common/visible_text.h"
#include "discovery/findings_writer.h"
#include "discovery/report.h"

namespace kv::discovery {

namespace {

// Puts the separator between parts only; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text.append(separator);
        }
        text += parts[i];
    }
    return text;
}

// Four digits with leading zeros, so type 1 reads "0001" after the "0x" that the caller adds.
std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

// Builds the report from the calls that writeFindings makes. Text fields and numbers outside a
// record become lines at once. Inside a record, values gather in members_, or in itemParts_ while
// an item is open, and endRecord turns them into one line. The dumps collect in a separate text,
// so they end up last whatever the order of calls.
class TextWriter final : public FindingsWriter {
  public:
    std::string result() const {
        // Drops the "No ... packet found" lines already in out_, so that one sentence stands for
        // both protocols.
        if (!anyProtocol_) {
            return "No LLDP or CDP packets found in capture.\n";
        }
        // The raw dump follows the report, only for the frames whose TLVs were kept.
        return out_ + dumps_;
    }

    void beginProtocol(const Protocol& protocol) override {
        anyProtocol_ = true;
        out_ += "=== ";
        out_.append(protocol.name);
        out_ += " Data ===\n";
    }
    void endProtocol() override { out_ += "\n"; }
    void missingProtocol(const Protocol& protocol) override {
        out_ += "No ";
        out_.append(protocol.name);
        out_ += " packet found in capture.\n\n";
    }

    void text(const Field& field, std::string_view value) override {
        // Set before the early return, so a note after a skipped text does not attach itself to an
        // older line.
        lastTextShown_ = !value.empty();
        if (value.empty() && !field.lineWhenAbsent) {
            return;
        }
        printLine(out_, field.label, value);
    }
    // " (label: value)" at the end of the text line before it, when that line has a value.
    void note(const Field& field, std::string_view value) override {
        if (!lastTextShown_ || value.empty()) {
            return;
        }
        // Takes off the line feed that printLine wrote, so that the note continues the line: "A:
        // x" followed by note B with value y becomes "A: x (B: y)".
        out_.pop_back();
        out_ += " (";
        out_.append(field.label);
        out_ += ": " + kv::visibleText(value) + ")\n";
    }
    void number(const Field& field, long long value) override {
        const bool absent = value == 0 && field.zeroIsAbsent;
        // Within a record an absent number is left out without a word; outside one it still gets
        // its line, with "(not present)".
        if (inRecord_) {
            if (!absent) {
                member(field, field.numberText(value));
            }
            return;
        }
        line(field, absent ? "(not present)" : field.numberText(value));
    }
    void numbers(const Field& field, std::span<const std::uint32_t> values) override {
        if (values.empty()) {
            return;
        }
        // A field may bring its own wording for the whole list; otherwise the values are joined as
        // decimals.
        if (field.listText != nullptr) {
            member(field, field.listText(values));
            return;
        }
        std::vector<std::string> parts;
        for (std::uint32_t v : values) {
            parts.push_back(decimalText(v));
        }
        member(field, joined(parts, ", "));
    }
    void flag(const Field& field, bool value) override {
        // Without words of its own the flag is shown as true or false in the field's form. With
        // them the word stands alone, and an empty word for false means that nothing is added.
        if (field.whenTrue.empty()) {
            member(field, value ? "true" : "false");
            return;
        }
        const std::string_view word = value ? field.whenTrue : field.whenFalse;
        if (!word.empty()) {
            add(std::string(word));
        }
    }

    void beginRecord(const Field& field, RecordLayout layout) override {
        inRecord_ = true;
        // Kept until endRecord, which needs the label for the line; nothing is written to out_
        // before that.
        record_ = field;
        layout_ = layout;
        // Clears what the record before it left, since endRecord does not.
        members_.clear();
    }
    void endRecord() override {
        inRecord_ = false;
        line(record_, recordText());
    }
    void missingRecord(const Field& field) override {
        if (field.lineWhenAbsent) {
            line(field, "(not present)");
        }
    }
    void beginItem(bool shownInText) override {
        inItem_ = true;
        // An item not meant for the text still collects its parts, and endItem then drops them.
        itemShown_ = shownInText;
        itemParts_.clear();
    }
    void endItem() override {
        inItem_ = false;
        // An item without parts adds no member, so no stray separator shows up in the record.
        if (itemShown_ && !itemParts_.empty()) {
            members_.push_back(joined(itemParts_, ", "));
        }
    }

    // "type 1 (Chassis ID), length 7: 04 00 1c 7f 3a 10 00", one line per TLV; CDP types
    // in hexadecimal as the protocol writes them. The length is the value's.
    void rawTLVs(const Protocol& protocol, std::span<const std::uint8_t> list) override {
        // The title is written before the walk, so a kept list without TLVs still shows it.
        dumps_ += "=== ";
        dumps_.append(protocol.name);
        dumps_ += " TLVs ===\n";
        forEachRawTLV(protocol, list, [&](const RawTLVView& t) {
            dumps_ += "type ";
            dumps_ += protocol.cdp ? "0x" + hex4(t.type) : decimalText(t.type);
            if (!t.name.empty()) {
                dumps_ += " (";
                dumps_.append(t.name);
                dumps_ += ")";
            }
            dumps_ += ", length " + decimalText(static_cast<long long>(t.value.size()));
            if (!t.value.empty()) {
                dumps_ += ": " + hexOctets(t.value, " ");
            }
            dumps_ += "\n";
        });
        dumps_ += "\n";
    }

  private:
    void line(const Field& field, std::string_view value) {
        // Ends the chance for a note: only a line from `text` can be extended.
        lastTextShown_ = false;
        out_.append(field.label);
        out_ += ": ";
        out_.append(value);
        out_ += "\n";
    }
    void member(const Field& field, const std::string& value) {
        // For label L and value 5 the forms give "L=5", "L 5" and "5".
        switch (field.form) {
            case TextForm::LabelEquals:
                add(std::string(field.label) + "=" + value);
                break;
            case TextForm::LabelSpace:
                add(std::string(field.label) + " " + value);
                break;
            case TextForm::ValueOnly:
                add(value);
                break;
        }
    }
    // While an item is open its parts go to the item, and endItem passes them on as a single
    // member.
    void add(std::string text) { (inItem_ ? itemParts_ : members_).push_back(std::move(text)); }
    // The record's members joined as its layout says.
    std::string recordText() const {
        // Items holding "a, b" and "c" give "a, b; c". A summary puts the first member in front:
        // "30", "tagged" and "priority 5" give "30 (tagged, priority 5)".
        switch (layout_) {
            case RecordLayout::Settings:
                return joined(members_, ", ");
            case RecordLayout::Items:
                return joined(members_, "; ");
            case RecordLayout::Summary:
                // With one member there is nothing to put in parentheses, and with none `front`
                // would be undefined.
                if (members_.size() <= 1) {
                    return joined(members_, "");
                }
                return members_.front() + " (" +
                       joined(std::vector<std::string>(members_.begin() + 1, members_.end()),
                              ", ") +
                       ")";
        }
        return {};
    }

    std::string out_;
    std::string dumps_;
    bool anyProtocol_ = false;
    // The last line written is a text field's, with a value (what a note qualifies).
    bool lastTextShown_ = false;
    bool inRecord_ = false;
    Field record_;
    RecordLayout layout_ = RecordLayout::Settings;
    std::vector<std::string> members_;
    bool inItem_ = false;
    bool itemShown_ = false;
    std::vector<std::string> itemParts_;
};

}  // namespace

void printLine(std::string& out, std::string_view label, std::string_view value) {
    out.append(label);
    if (value.empty()) {
        out += ": (not present)\n";
    } else {
        out += ": ";
        // Only the value is escaped; the label goes out as it is.
        out += kv::visibleText(value);
        out += "\n";
    }
}

std::string discoveryReportText(const OutputData& data) {
    TextWriter writer;
    writeFindings(data, writer);
    return writer.result();
}

void printDiscoveryData(const OutputData& data, std::FILE* out) {
    const std::string text = discoveryReportText(data);
    // The size comes from the string, so the output does not depend on a terminator; the flush
    // empties the stdio buffer.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

}  // namespace kv::discovery
