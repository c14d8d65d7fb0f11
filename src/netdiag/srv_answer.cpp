#include "netdiag/srv_answer.h"

#include <cstddef>
#include <optional>

namespace kv::netdiag {

namespace {

constexpr std::uint16_t kTypeSRV = 33;
constexpr std::uint16_t kClassIN = 1;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxNameLength = 255;
constexpr int kMaxPointerJumps = 64;

Error malformed(std::string_view why) {
    return Error("malformed DNS answer: " + std::string(why));
}

class MessageReader {
  public:
    explicit MessageReader(std::span<const std::uint8_t> msg) : msg_(msg) {}

    std::size_t pos() const { return pos_; }
    bool skip(std::size_t n) {
        if (n > msg_.size() - pos_) {
            return false;
        }
        pos_ += n;
        return true;
    }
    std::optional<std::uint16_t> u16() {
        if (msg_.size() - pos_ < 2) {
            return std::nullopt;
        }
        std::uint16_t v = static_cast<std::uint16_t>((msg_[pos_] << 8) | msg_[pos_ + 1]);
        pos_ += 2;
        return v;
    }

    // A possibly compressed name at the current position; the position moves past its
    // encoding at this place (a pointer counts two bytes).
    Result<std::string> name() {
        std::string out;
        std::size_t at = pos_;
        std::optional<std::size_t> resumeAt;
        int jumps = 0;
        std::size_t wireLength = 1;
        while (true) {
            if (at >= msg_.size()) {
                return malformed("name runs past the end");
            }
            std::uint8_t len = msg_[at];
            if ((len & 0xC0) == 0xC0) {
                if (at + 1 >= msg_.size()) {
                    return malformed("name pointer runs past the end");
                }
                if (++jumps > kMaxPointerJumps) {
                    return malformed("name pointers loop");
                }
                std::size_t target = (static_cast<std::size_t>(len & 0x3F) << 8) | msg_[at + 1];
                if (!resumeAt) {
                    resumeAt = at + 2;
                }
                at = target;
                continue;
            }
            if ((len & 0xC0) != 0) {
                return malformed("unknown label type");
            }
            if (len == 0) {
                ++at;
                break;
            }
            if (static_cast<std::size_t>(len) >= msg_.size() - at) {
                return malformed("label runs past the end");
            }
            wireLength += static_cast<std::size_t>(len) + 1;
            if (wireLength > kMaxNameLength) {
                return malformed("name longer than 255 bytes");
            }
            if (!out.empty()) {
                out += '.';
            }
            out.append(reinterpret_cast<const char*>(&msg_[at + 1]), len);
            at += static_cast<std::size_t>(len) + 1;
        }
        pos_ = resumeAt ? *resumeAt : at;
        return out;
    }

  private:
    std::span<const std::uint8_t> msg_;
    std::size_t pos_ = 0;
};

}  // namespace

Result<std::vector<SrvRecord>> parseSrvAnswer(std::span<const std::uint8_t> message) {
    if (message.size() < kHeaderSize) {
        return malformed("shorter than its header");
    }
    MessageReader r(message);
    r.skip(2);  // id
    std::uint16_t flags = *r.u16();
    std::uint16_t questions = *r.u16();
    std::uint16_t answers = *r.u16();
    r.skip(4);  // authority and additional counts
    if ((flags & 0x000F) != 0) {
        return Error("DNS answer carries error code " + std::to_string(flags & 0x000F));
    }
    for (std::uint16_t i = 0; i < questions; ++i) {
        Result<std::string> name = r.name();
        if (!name) {
            return name.error();
        }
        if (!r.skip(4)) {
            return malformed("question runs past the end");
        }
    }
    std::vector<SrvRecord> records;
    for (std::uint16_t i = 0; i < answers; ++i) {
        Result<std::string> owner = r.name();
        if (!owner) {
            return owner.error();
        }
        auto type = r.u16();
        auto cls = r.u16();
        if (!type || !cls || !r.skip(4)) {
            return malformed("record header runs past the end");
        }
        auto rdLength = r.u16();
        if (!rdLength) {
            return malformed("record header runs past the end");
        }
        std::size_t rdStart = r.pos();
        std::size_t rdEnd = rdStart + *rdLength;
        if (rdEnd > message.size()) {
            return malformed("record data runs past the end");
        }
        if (*type == kTypeSRV && *cls == kClassIN) {
            SrvRecord rec;
            auto priority = r.u16();
            auto weight = r.u16();
            auto port = r.u16();
            if (!priority || !weight || !port || r.pos() > rdEnd) {
                return malformed("SRV record shorter than its fields");
            }
            Result<std::string> target = r.name();
            if (!target) {
                return target.error();
            }
            if (r.pos() != rdEnd) {
                return malformed("SRV record length does not match its fields");
            }
            rec.priority = *priority;
            rec.weight = *weight;
            rec.port = *port;
            rec.target = std::move(*target);
            records.push_back(std::move(rec));
        } else {
            r.skip(*rdLength);
        }
    }
    return records;
}

const SrvRecord* preferredSrvRecord(const std::vector<SrvRecord>& records) {
    const SrvRecord* best = nullptr;
    for (const SrvRecord& rec : records) {
        if (rec.target.empty()) {
            continue;
        }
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
