/*
 * Recognises IPv4 echo requests and turns them into replies. echoLayout is the one gate: it checks
 * the header, the ICMP message and both checksums, and hands back the addresses and lengths.
 * parseEchoRequest and buildEchoReply both go through it, so they accept exactly the same packets,
 * and the builder can index the request without checks of its own.
 */
#include "icmp_echo.h"

#include <algorithm>

#include "common/byte_reader.h"

namespace kv::netlab {

namespace {

constexpr std::uint8_t kProtocolICMP = 1;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::size_t kMinIPHeader = 20;
constexpr std::size_t kICMPHeader = 8;
constexpr std::uint8_t kReplyTTL = 64;

// Where the ICMP message of an echo request sits inside the packet.
struct EchoLayout {
    EchoRequest addresses;
    std::size_t headerLength = 0;
    std::size_t totalLength = 0;
};

std::optional<EchoLayout> echoLayout(std::span<const std::uint8_t> packet) {
    ByteReader r(packet);
    const std::uint8_t versionAndLength = r.u8();
    r.skip(1);  // type of service
    const std::uint16_t totalLength = r.u16be();
    r.skip(2);  // identification
    const std::uint16_t fragment = r.u16be();
    r.skip(1);  // time to live
    const std::uint8_t protocol = r.u8();
    r.skip(2);  // header checksum, verified over the whole header below
    auto source = r.bytes(4);
    auto destination = r.bytes(4);
    // The reads are checked once here, before anything they returned is used.
    if (!r.ok() || (versionAndLength >> 4) != 4) {
        return std::nullopt;
    }
    const std::size_t headerLength = std::size_t{versionAndLength & 0x0Fu} * 4;
    // The mask leaves out the don't-fragment bit: 0x4000 passes, while 0x2000 (more fragments) or
    // any non-zero offset is refused.
    const bool fragmented = (fragment & 0x3FFFu) != 0;  // more-fragments flag or an offset
    // These bounds make the slices below valid: the shortest packet accepted is 20 + 8 = 28 bytes.
    // The buffer may be longer than the stated total; the extra bytes are ignored.
    if (headerLength < kMinIPHeader || totalLength < headerLength + kICMPHeader ||
        totalLength > packet.size() || fragmented || protocol != kProtocolICMP) {
        return std::nullopt;
    }
    // Summing a header together with its stored checksum gives zero when it is intact.
    if (internetChecksum(packet.first(headerLength)) != 0) {
        return std::nullopt;
    }
    auto icmp = packet.subspan(headerLength, totalLength - headerLength);
    if (icmp[0] != kEchoRequest || icmp[1] != 0 || internetChecksum(icmp) != 0) {
        return std::nullopt;
    }
    EchoLayout layout;
    std::copy(source.begin(), source.end(), layout.addresses.source.begin());
    std::copy(destination.begin(), destination.end(), layout.addresses.destination.begin());
    layout.headerLength = headerLength;
    layout.totalLength = totalLength;
    return layout;
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::uint16_t internetChecksum(std::span<const std::uint8_t> data) {
    // 32 bits are enough for a whole packet: 65535 bytes make at most 32768 words of 65535, which
    // stays below 2^32.
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < data.size(); i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (i < data.size()) {
        sum += static_cast<std::uint32_t>(data[i] << 8);
    }
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::optional<EchoRequest> parseEchoRequest(std::span<const std::uint8_t> packet) {
    auto layout = echoLayout(packet);
    if (!layout) {
        return std::nullopt;
    }
    return layout->addresses;
}

bool buildEchoReply(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply) {
    auto layout = echoLayout(request);
    if (!layout) {
        return false;
    }
    auto icmp = request.subspan(layout->headerLength, layout->totalLength - layout->headerLength);
    // `request` must not view `reply`'s own storage, because the resize may move it. Options are
    // dropped: a 92-byte request with a 24-byte header gives 20 + 68 = 88 bytes, so the size still
    // fits the 16-bit length field.
    reply.resize(kMinIPHeader + icmp.size());
    // The header: no options, the request's identification and type of service kept.
    reply[0] = 0x45;
    reply[1] = request[1];
    putU16(reply, 2, static_cast<std::uint16_t>(reply.size()));
    reply[4] = request[4];
    reply[5] = request[5];
    putU16(reply, 6, 0);
    reply[8] = kReplyTTL;
    reply[9] = kProtocolICMP;
    // The checksum is computed with its own field at zero, and a reused buffer still holds the
    // previous reply's value.
    putU16(reply, 10, 0);
    std::copy(layout->addresses.destination.begin(), layout->addresses.destination.end(),
              reply.begin() + 12);
    std::copy(layout->addresses.source.begin(), layout->addresses.source.end(), reply.begin() + 16);
    putU16(reply, 10, internetChecksum(std::span(reply).first(kMinIPHeader)));
    // The message: the request's identifier, sequence and data under the reply type.
    std::copy(icmp.begin(), icmp.end(), reply.begin() + kMinIPHeader);
    reply[kMinIPHeader] = kEchoReply;
    reply[kMinIPHeader + 1] = 0;
    // The copied checksum covered the request's type, so it is cleared and summed again once the
    // type has changed.
    putU16(reply, kMinIPHeader + 2, 0);
    putU16(reply, kMinIPHeader + 2, internetChecksum(std::span(reply).subspan(kMinIPHeader)));
    return true;
}

}  // namespace kv::netlab
