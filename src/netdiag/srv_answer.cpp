/*
 * Reads a raw DNS response in one forward pass: header, questions, then answers, keeping the SRV
 * records of class IN. One reader holds the position throughout, and readName moves it past each
 * name even when a compression pointer sends the text elsewhere in the message. The first
 * structural error abandons the whole message, so a caller gets a full list or an error.
 * preferredSrvRecord then chooses from that list, and dcSrvName builds the name to ask for.
 */
#include "netdiag/srv_answer.h"

#include <cstddef>
#include <optional>

#include "common/byte_reader.h"

namespace kv::netdiag {

namespace {

constexpr std::uint16_t kTypeSRV = 33;
constexpr std::uint16_t kClassIN = 1;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxNameLength = 255;
// A pointer can lead back to itself, so the 65th jump within one name is an error; without a limit
// the loop might not end.
constexpr int kMaxPointerJumps = 64;

Error malformed(std::string_view why) {
    return Error("malformed DNS answer: " + std::string(why));
}

// A possibly compressed name at the position of `r`, which reads the whole message; `r`
// moves past the name's encoding at this place (a pointer counts two bytes).
Result<std::string> readName(std::span<const std::uint8_t> message, ByteReader& r) {
    std::string out;
    // The walk uses a copy, so `r` stays where it was when an error is returned.
    ByteReader cursor = r;
    std::optional<ByteReader> resume;  // where `r` goes on once a pointer was followed
    int jumps = 0;
    // Starts at 1 for the closing zero byte; each label adds its length plus its length byte.
    // "ab.c" counts 1 + 3 + 2 = 6.
    std::size_t wireLength = 1;
    for (;;) {
        const std::uint8_t length = cursor.u8();
        if (!cursor.ok()) {
            return malformed("name runs past the end");
        }
        if ((length & 0xC0) == 0xC0) {
            const std::uint8_t low = cursor.u8();
            if (!cursor.ok()) {
                return malformed("name pointer runs past the end");
            }
            if (++jumps > kMaxPointerJumps) {
                return malformed("name pointers loop");
            }
            // Only the first pointer sets the return position, since later ones are met elsewhere
            // in the message.
            if (!resume) {
                resume = cursor;
            }
            cursor = ByteReader(message);
            // The offset is the low 14 bits, counted from the start of the message: bytes C0 0C
            // give 12, the first byte after the header.
            cursor.skip((static_cast<std::size_t>(length & 0x3F) << 8) | low);
            continue;
        }
        // With both top bits clear from here on, a label has at most 63 bytes.
        if ((length & 0xC0) != 0) {
            return malformed("unknown label type");
        }
        if (length == 0) {
            break;
        }
        const std::span<const std::uint8_t> label = cursor.bytes(length);
        // At least one byte must follow a label, because a name ends in a zero byte or a pointer.
        if (!cursor.ok() || cursor.empty()) {
            return malformed("label runs past the end");
        }
        wireLength += static_cast<std::size_t>(length) + 1;
        if (wireLength > kMaxNameLength) {
            return malformed("name longer than 255 bytes");
        }
        if (!out.empty()) {
            out += '.';
        }
        out += asText(label);
    }
    r = resume ? *resume : cursor;
    return out;
}

}  // namespace

Result<std::vector<SrvRecord>> parseSrvAnswer(std::span<const std::uint8_t> message) {
    if (message.size() < kHeaderSize) {
        return malformed("shorter than its header");
    }
    ByteReader r(message);
    r.skip(2);  // id
    const std::uint16_t flags = r.u16be();
    const std::uint16_t questions = r.u16be();
    const std::uint16_t answers = r.u16be();
    r.skip(4);  // authority and additional counts
    // The low four bits are the response code: flags 0x8183 give error code 3, and no record is
    // read.
    if ((flags & 0x000F) != 0) {
        return Error("DNS answer carries error code " + std::to_string(flags & 0x000F));
    }
    for (std::uint16_t i = 0; i < questions; ++i) {
        Result<std::string> name = readName(message, r);
        if (!name) {
            return name.error();
        }
        // Type and class take two bytes each and are not compared with the query.
        if (!r.skip(4)) {
            return malformed("question runs past the end");
        }
    }
    std::vector<SrvRecord> records;
    for (std::uint16_t i = 0; i < answers; ++i) {
        Result<std::string> owner = readName(message, r);
        if (!owner) {
            return owner.error();
        }
        const std::uint16_t type = r.u16be();
        const std::uint16_t cls = r.u16be();
        r.skip(4);  // time to live
        const std::uint16_t rdLength = r.u16be();
        if (!r.ok()) {
            return malformed("record header runs past the end");
        }
        if (rdLength > r.remaining()) {
            return malformed("record data runs past the end");
        }
        const std::size_t rdEnd = r.position() + rdLength;
        // Other records, such as a CNAME in front of the SRV records, are stepped over by their
        // stated length.
        if (type != kTypeSRV || cls != kClassIN) {
            r.skip(rdLength);
            continue;
        }
        SrvRecord rec;
        rec.priority = r.u16be();
        rec.weight = r.u16be();
        rec.port = r.u16be();
        // With a stated length of 4 the port would come from the bytes after the record, which
        // only the comparison with `rdEnd` notices.
        if (!r.ok() || r.position() > rdEnd) {
            return malformed("SRV record shorter than its fields");
        }
        Result<std::string> target = readName(message, r);
        if (!target) {
            return target.error();
        }
        // readName is bounded by the message, not by this record, so an overlong target or
        // leftover bytes show up here. Six bytes of fields and a target that is just a pointer
        // need a length of exactly 8.
        if (r.position() != rdEnd) {
            return malformed("SRV record length does not match its fields");
        }
        rec.target = std::move(*target);
        records.push_back(std::move(rec));
    }
    return records;
}

// The result points into `records`, so it is valid only while that vector is alive and unchanged.
const SrvRecord* preferredSrvRecord(const std::vector<SrvRecord>& records) {
    const SrvRecord* best = nullptr;
    for (const SrvRecord& rec : records) {
        // readName gives an empty string for the root name ".".
        if (rec.target.empty()) {
            continue;
        }
        // Strict comparisons keep the earlier record on a full tie. For priority/weight 10/5, 0/1,
        // 0/9 the choice moves from the first to the second to the third.
        if (best == nullptr || rec.priority < best->priority ||
            (rec.priority == best->priority && rec.weight > best->weight)) {
            best = &rec;
        }
    }
    return best;
}

std::string dcSrvName(std::string_view domain) {
    return "_ldap._tcp.dc._msdcs." + std::string(domain);
}

}  // namespace kv::netdiag
