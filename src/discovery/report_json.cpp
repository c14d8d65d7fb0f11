// The JSON document of the findings: an object per protocol found, a member per field
// with a value, two blanks of indent per level.

#include <cstdint>
#include <vector>

#include "common/json_string.h"
#include "discovery/findings_writer.h"
#include "discovery/report.h"

namespace kv::discovery {

namespace {

// Builds the document from the calls that writeFindings makes. A stack holds the objects still
// open; its top decides commas and indents, so each begin call must be matched by its end call
// before the parent gets another member.
class JSONWriter final : public FindingsWriter {
  public:
    JSONWriter() { open(0); }

    // Closes the root opened by the constructor and moves the text out, so it can be called only
    // once, after all protocols have ended.
    std::string result() {
        close();
        return std::move(out_);
    }

    void beginProtocol(const Protocol& protocol) override { object(protocol.key); }
    void endProtocol() override { close(); }
    void missingProtocol(const Protocol&) override {}

    void text(const Field& field, std::string_view value) override {
        if (!value.empty()) {
            kv::appendJsonString(key(field.key), value);
        }
    }
    // A note gets a member of its own, with its own key, whether or not the text before it had a
    // value.
    void note(const Field& field, std::string_view value) override { text(field, value); }
    void number(const Field& field, long long value) override {
        // Zero is dropped only for fields that mark it as absent; elsewhere it is a value.
        if (value != 0 || !field.zeroIsAbsent) {
            key(field.key) += decimalText(value);
        }
    }
    void numbers(const Field& field, std::span<const std::uint32_t> values) override {
        if (values.empty()) {
            return;
        }
        const int level = objects_.back().level;
        key(field.key) += "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ += i == 0 ? "\n" : ",\n";
            indent(level + 2);
            out_ += decimalText(values[i]);
        }
        out_ += "\n";
        indent(level + 1);
        out_ += "]";
    }
    void flag(const Field& field, bool value) override {
        key(field.key) += value ? "true" : "false";
    }

    void beginRecord(const Field& field, RecordLayout) override { object(field.key); }
    void endRecord() override { close(); }
    void missingRecord(const Field&) override {}
    void beginItem(bool) override {}
    void endItem() override {}

    // "raw_tlvs": one object per TLV with its type, name (when known), the value's length
    // and the value in hexadecimal.
    void rawTLVs(const Protocol& protocol, std::span<const std::uint8_t> list) override {
        // Read before the walk, because each `open` inside it puts another object on top of the
        // stack.
        const int level = objects_.back().level;
        key("raw_tlvs") += "[";
        bool first = true;
        forEachRawTLV(protocol, list, [&](const RawTLVView& t) {
            out_ += first ? "\n" : ",\n";
            first = false;
            indent(level + 2);
            // Array elements have no name, so this opens the braces directly and not through
            // `object`, which would write a key.
            open(level + 2);
            key("type") += decimalText(t.type);
            if (!t.name.empty()) {
                kv::appendJsonString(key("name"), t.name);
            }
            key("length") += decimalText(static_cast<long long>(t.value.size()));
            kv::appendJsonString(key("value"), hexOctets(t.value, ""));
            close();
        });
        // An empty list closes as "[]" on the same line.
        if (!first) {
            out_ += "\n";
            indent(level + 1);
        }
        out_ += "]";
    }

  private:
    struct Object {
        int level = 0;
        int members = 0;
    };

    std::string& key(std::string_view name) {
        // The member is counted in the object on top, so this must run before a nested object is
        // opened.
        Object& o = objects_.back();
        out_ += o.members++ == 0 ? "\n" : ",\n";
        indent(o.level + 1);
        kv::appendJsonString(out_, name);
        out_ += ": ";
        return out_;
    }
    // A member whose value is an object, one level below the current one.
    void object(std::string_view name) {
        // The key belongs to the parent and must be written before `open` pushes the child. A
        // protocol under the root gets level 1, so its members have four blanks.
        const int level = objects_.back().level + 1;
        key(name);
        open(level);
    }
    void open(int level) {
        out_ += "{";
        objects_.push_back({level, 0});
    }
    void close() {
        // A copy, since a reference to the top would dangle after pop_back.
        const Object o = objects_.back();
        objects_.pop_back();
        if (o.members > 0) {
            out_ += "\n";
            indent(o.level);
        }
        out_ += "}";
    }
    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    std::string out_;
    std::vector<Object> objects_;
};

}  // namespace

kv::Result<std::string> marshalIndentJSON(const OutputData& data) {
    JSONWriter writer;
    writeFindings(data, writer);
    return writer.result();
}

}  // namespace kv::discovery
