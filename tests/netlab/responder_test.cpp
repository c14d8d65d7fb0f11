// The lab responder's logic without a TUN device: which packets are echo requests, what
// the reply looks like, in which order waiting replies leave, and the control commands.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icmp_echo.h"
#include "reply_queue.h"
#include "target_table.h"

namespace kv::netlab {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

// High byte first, the network order that IPv4 and ICMP fields use: 0x1234 is stored as 0x12,
// 0x34. There is no bounds check, so `b` must already reach past `at + 1`.
void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// An echo request from 192.168.77.10 to 8.8.8.8 as the kernel forwards it: identifier
// 0x1234, sequence 7, `payload` bytes of data, `optionWords` words of IP options.
Bytes echoRequest(std::size_t payload = 16, std::size_t optionWords = 0) {
    // The header length field has four bits and counts 4-byte words, so at most 60 bytes fit,
    // which limits `optionWords` to 10.
    const std::size_t header = 20 + optionWords * 4;
    Bytes p(header + 8 + payload, 0);
    // Version 4 in the high half, header length in words in the low half: 0x45 without options,
    // 0x47 with two option words (28 / 4 = 7).
    p[0] = static_cast<std::uint8_t>(0x40 | (header / 4));
    putU16(p, 2, static_cast<std::uint16_t>(p.size()));
    putU16(p, 4, 0xBEEF);
    p[6] = 0x40;  // don't fragment
    p[8] = 63;
    p[9] = 1;
    const std::uint8_t addresses[] = {192, 168, 77, 10, 8, 8, 8, 8};
    std::copy(std::begin(addresses), std::end(addresses), p.begin() + 12);
    for (std::size_t i = 20; i < header; ++i) {
        p[i] = 1;  // no-operation options
    }
    p[header] = 8;
    putU16(p, header + 4, 0x1234);
    putU16(p, header + 6, 7);
    for (std::size_t i = 0; i < payload; ++i) {
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so data that is
        // shifted or cut in a reply shows up in the comparison.
        p[header + 8 + i] = static_cast<std::uint8_t>(i * 7);
    }
    // Both checksums come last, because they cover the fields written above and need their own
    // fields to be still zero. This one covers the ICMP message, the next one the IP header alone.
    putU16(p, header + 2, internetChecksum(std::span(p).subspan(header)));
    putU16(p, 10, internetChecksum(std::span(p).first(header)));
    return p;
}

// In the first case the four words add up to 0x2DDF0; the carry 2 is added back to the low half,
// 0xDDF0 + 2 = 0xDDF2.
TEST(InternetChecksum, SumsWordsAndFoldsTheCarry) {
    // The worked example of RFC 1071: the sum is 0xDDF2, the checksum its complement.
    EXPECT_EQ(internetChecksum(Bytes{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}), 0x220D);
    // An odd last byte counts as the high half of a word.
    EXPECT_EQ(internetChecksum(Bytes{0x00, 0x01, 0xF2}), static_cast<std::uint16_t>(~0xF201));
    // Nothing to add leaves the sum 0, whose complement is 0xFFFF.
    EXPECT_EQ(internetChecksum(Bytes{}), 0xFFFF);
    // 0xFFFF + 0xFFFF = 0x1FFFE, which folds to 0xFFFF, so the complement is 0.
    EXPECT_EQ(internetChecksum(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), 0x0000);
}

TEST(EchoReply, AnswersWithTheRequestsIdentifierSequenceAndData) {
    for (std::size_t options : {0u, 2u}) {
        SCOPED_TRACE(options);
        const Bytes request = echoRequest(40, options);
        auto parsed = parseEchoRequest(request);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->source, (IPv4{192, 168, 77, 10}));
        EXPECT_EQ(parsed->destination, (IPv4{8, 8, 8, 8}));

        Bytes reply;
        ASSERT_TRUE(buildEchoReply(request, reply));
        // Where the request's ICMP message starts: 20 without options, 28 with two words of them.
        const std::size_t icmpAt = 20 + options * 4;
        // The reply has a plain 20-byte header whatever the request carried. With two option words
        // the request is 76 bytes and the reply 20 + 48 = 68.
        ASSERT_EQ(reply.size(), 20 + (request.size() - icmpAt));
        EXPECT_EQ(reply[0], 0x45);
        EXPECT_EQ(reply[2] << 8 | reply[3], static_cast<int>(reply.size()));
        EXPECT_EQ(reply[9], 1);
        // A block summed together with its own correct checksum gives 0, so this verifies the
        // stored value without computing it separately.
        EXPECT_EQ(internetChecksum(std::span(reply).first(20)), 0);
        EXPECT_EQ(Bytes(reply.begin() + 12, reply.begin() + 16), (Bytes{8, 8, 8, 8}));
        EXPECT_EQ(Bytes(reply.begin() + 16, reply.begin() + 20), (Bytes{192, 168, 77, 10}));
        EXPECT_EQ(reply[20], 0);  // echo reply
        EXPECT_EQ(internetChecksum(std::span(reply).subspan(20)), 0);
        // Compared from the identifier onwards. The four bytes before it hold type, code and
        // checksum, which differ between request and reply.
        EXPECT_EQ(Bytes(reply.begin() + 24, reply.end()),
                  Bytes(request.begin() + static_cast<std::ptrdiff_t>(icmpAt) + 4, request.end()));
        // The reply is not itself taken for a request.
        EXPECT_FALSE(parseEchoRequest(reply).has_value());
    }
}

TEST(EchoReply, ReusesTheReplyBuffer) {
    Bytes reply;
    ASSERT_TRUE(buildEchoReply(echoRequest(1000), reply));
    // The second reply needs 38 bytes and the first took 1028, so it fits the existing capacity
    // and the address must stay the same.
    const std::uint8_t* storage = reply.data();
    ASSERT_TRUE(buildEchoReply(echoRequest(10), reply));
    EXPECT_EQ(reply.data(), storage);
    EXPECT_EQ(reply.size(), 20u + 8 + 10);
}

TEST(EchoRequest, EveryOtherPacketIsLeftAlone) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Offsets are into a 44-byte packet without options: 0 to 19 is the IP header, 20 onwards the
    // ICMP message. A total length of 27 leaves 7 bytes for the message, one short of its 8-byte
    // header; 0xFF claims 255.
    const Case cases[] = {
        {"IPv6", 0, 0x65},
        {"header shorter than 20 bytes", 0, 0x44},
        {"more fragments follow", 6, 0x20},
        {"a later fragment", 7, 0x08},
        {"UDP", 9, 17},
        {"an echo reply", 20, 0},
        {"a code other than 0", 21, 1},
        {"total length beyond the packet", 3, 0xFF},
        {"total length shorter than the message", 3, 27},
    };
    for (const Case& c : cases) {
        Bytes p = echoRequest();
        p[c.at] = c.value;
        // Checksums made right again, so that only the changed field decides.
        putU16(p, 22, 0);
        putU16(p, 22, internetChecksum(std::span(p).subspan(20)));
        putU16(p, 10, 0);
        putU16(p, 10, internetChecksum(std::span(p).first(20)));
        // A marker byte: a refused packet must leave the caller's buffer as it was.
        Bytes reply = {0xAA};
        EXPECT_FALSE(parseEchoRequest(p).has_value()) << c.what;
        EXPECT_FALSE(buildEchoReply(p, reply)) << c.what;
        EXPECT_EQ(reply, Bytes{0xAA}) << c.what;
    }
    Bytes badHeaderSum = echoRequest();
    // Changed after the checksums were filled in, so the header no longer sums to 0.
    badHeaderSum[10] ^= 0x01;
    EXPECT_FALSE(parseEchoRequest(badHeaderSum).has_value());
    Bytes badMessageSum = echoRequest();
    badMessageSum.back() ^= 0x01;
    EXPECT_FALSE(parseEchoRequest(badMessageSum).has_value());
}

TEST(EchoRequest, CutAtEveryLength) {
    // 24 bytes of header, 8 of ICMP header and 12 of data make 44. The cuts run from 0 to 43 while
    // the length field goes on saying 44.
    const Bytes request = echoRequest(12, 1);
    for (std::size_t n = 0; n < request.size(); ++n) {
        EXPECT_FALSE(parseEchoRequest(std::span(request).first(n)).has_value()) << n;
    }
    // The whole packet is accepted, so the refusals above come from the cut alone.
    EXPECT_TRUE(parseEchoRequest(request).has_value());
}

TEST(ReplyQueue, ReleasesByDueTimeNotByArrival) {
    using Clock = ReplyQueue::Clock;
    // The queue is given its times as arguments, so the test steps through them without sleeping.
    const Clock::time_point t0 = Clock::now();
    ReplyQueue queue(8);
    EXPECT_FALSE(queue.nextDue().has_value());
    // Arrivals: a slow host's reply first, then faster ones; two due at the same moment.
    ASSERT_TRUE(queue.push(t0 + milliseconds(200), Bytes{1}));
    ASSERT_TRUE(queue.push(t0 + milliseconds(20), Bytes{2}));
    ASSERT_TRUE(queue.push(t0 + milliseconds(80), Bytes{3}));
    ASSERT_TRUE(queue.push(t0 + milliseconds(20), Bytes{4, 4}));
    EXPECT_EQ(queue.nextDue(), t0 + milliseconds(20));

    std::vector<Bytes> sent;
    // The span only views the reply's bytes, so they are copied to be compared after the call.
    auto send = [&](std::span<const std::uint8_t> b) { sent.emplace_back(b.begin(), b.end()); };
    EXPECT_EQ(queue.releaseDue(t0 + milliseconds(19), send), 0u);
    // A reply due exactly at the given time is released too: 20, 20 and 80 leave, 200 stays. The
    // two due at 20 keep their order of arrival.
    EXPECT_EQ(queue.releaseDue(t0 + milliseconds(80), send), 3u);
    EXPECT_EQ(sent, (std::vector<Bytes>{{2}, {4, 4}, {3}}));
    EXPECT_EQ(queue.nextDue(), t0 + milliseconds(200));
    // A reply queued later but due earlier overtakes the waiting one.
    ASSERT_TRUE(queue.push(t0 + milliseconds(100), Bytes{5, 5, 5}));
    EXPECT_EQ(queue.releaseDue(t0 + milliseconds(500), send), 2u);
    EXPECT_EQ(sent, (std::vector<Bytes>{{2}, {4, 4}, {3}, {5, 5, 5}, {1}}));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ReplyQueue, FullQueueDropsNewReplies) {
    const auto t0 = ReplyQueue::Clock::now();
    ReplyQueue queue(2);
    EXPECT_TRUE(queue.push(t0, Bytes{1}));
    EXPECT_TRUE(queue.push(t0, Bytes{2}));
    // The limit counts waiting replies, including those already due, until `releaseDue` takes them
    // out.
    EXPECT_FALSE(queue.push(t0, Bytes{3}));
    std::vector<Bytes> sent;
    queue.releaseDue(
        t0, [&](std::span<const std::uint8_t> b) { sent.emplace_back(b.begin(), b.end()); });
    EXPECT_EQ(sent, (std::vector<Bytes>{{1}, {2}}));
    // Releasing the two made room again.
    EXPECT_TRUE(queue.push(t0, Bytes{3}));
}

TEST(FarHostSpec, ParsesNameAddressAndDelay) {
    auto host = parseFarHost("cloudflare=1.1.1.1/200");
    ASSERT_TRUE(host.ok()) << host.error().text();
    EXPECT_EQ(host->name, "cloudflare");
    EXPECT_EQ(host->address, (IPv4{1, 1, 1, 1}));
    EXPECT_EQ(host->delay, milliseconds(200));
    EXPECT_FALSE(host->silent);

    // The delay is a whole number from 0 to 60000 with nothing around it, hence the refusal of
    // 60001, "2x" and " 5".
    for (const char* bad :
         {"", "google", "google=8.8.8.8", "google/20", "Google=8.8.8.8/20", "=8.8.8.8/20",
          "google=8.8.8/20", "google=256.8.8.8/20", "google=::1/20", "google=8.8.8.8/",
          "google=8.8.8.8/-1", "google=8.8.8.8/60001", "google=8.8.8.8/2x", "google=8.8.8.8/ 5"}) {
        EXPECT_FALSE(parseFarHost(bad).ok()) << bad;
    }
    // The longest delay still accepted, with a name containing a hyphen and a digit.
    EXPECT_TRUE(parseFarHost("dc-1=10.20.0.10/60000").ok());
}

// Each test gets a freshly filled table, so changes made by one do not reach another.
class FarHostCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* spec : {"google=8.8.8.8/80", "cloudflare=1.1.1.1/200"}) {
            ASSERT_TRUE(table.add(*parseFarHost(spec)).ok());
        }
    }
    FarHostTable table;
};

TEST_F(FarHostCommands, ChangeDelayAndSilenceByNameOrAddress) {
    // Only the first line is compared, since text may follow the "ok".
    EXPECT_EQ(runCommand(table, "delay google 15").substr(0, 3), "ok\n");
    EXPECT_EQ(table.find("google")->delay, milliseconds(15));
    // Extra spaces between and around the words do not matter, and 0 is a valid delay.
    EXPECT_EQ(runCommand(table, "  delay   1.1.1.1  0 ").substr(0, 3), "ok\n");
    EXPECT_EQ(table.find("cloudflare")->delay, milliseconds(0));

    EXPECT_EQ(runCommand(table, "silence 8.8.8.8").substr(0, 3), "ok\n");
    EXPECT_TRUE(table.byAddress({8, 8, 8, 8})->silent);
    EXPECT_FALSE(table.find("cloudflare")->silent);
    EXPECT_EQ(runCommand(table, "restore google").substr(0, 3), "ok\n");
    EXPECT_FALSE(table.find("google")->silent);

    std::string shown = runCommand(table, "show");
    EXPECT_EQ(shown.substr(0, 3), "ok\n");
    // Names are padded to 12 characters and addresses to 16. The delays are those set by the
    // commands above, not the initial 80 and 200.
    EXPECT_NE(shown.find("google      8.8.8.8         15 ms"), std::string::npos) << shown;
    EXPECT_NE(shown.find("cloudflare  1.1.1.1         0 ms"), std::string::npos) << shown;
}

TEST_F(FarHostCommands, BadCommandsChangeNothing) {
    // Some of these begin like valid commands: acting on "silence google now" before noticing the
    // extra word would leave google silent, which the checks after the loop would catch.
    for (const char* bad :
         {"", "   ", "delay", "delay google", "delay google 80 90", "delay nobody 10",
          "delay 9.9.9.9 10", "delay google -5", "delay google 60001", "silence",
          "silence google now", "restore nobody", "reboot google", "show all", "DELAY google 5"}) {
        std::string answer = runCommand(table, bad);
        EXPECT_EQ(answer.substr(0, 7), "error: ") << bad;
        EXPECT_EQ(answer.back(), '\n') << bad;
    }
    EXPECT_EQ(table.find("google")->delay, milliseconds(80));
    EXPECT_FALSE(table.find("google")->silent);
}

TEST_F(FarHostCommands, NamesAndAddressesAreUnique) {
    // A taken name with a free address, then a free name with a taken address: either clash is
    // enough for a refusal.
    EXPECT_FALSE(table.add(*parseFarHost("google=9.9.9.9/1")).ok());
    EXPECT_FALSE(table.add(*parseFarHost("quad9=8.8.8.8/1")).ok());
    // The name refused just before is accepted with a free address, so the failed attempt did not
    // reserve it.
    EXPECT_TRUE(table.add(*parseFarHost("quad9=9.9.9.9/1")).ok());
    EXPECT_EQ(table.hosts().size(), 3u);
    // `find` takes an address as well as a name, and gives null when neither matches.
    EXPECT_EQ(table.find("9.9.9.9")->name, "quad9");
    EXPECT_EQ(table.find("nobody"), nullptr);
}

}  // namespace
}  // namespace kv::netlab
