/*
 * Builds DNS messages byte by byte and checks how parseSrvAnswer reads them and which record
 * preferredSrvRecord picks. header, putSrv and encoded append the pieces in wire order, and the
 * counts given to header must match what is appended after it. typicalAnswer is the valid message:
 * one test reads its records, another cuts it at every length. The remaining messages each break
 * one rule of the format and must end in an error.
 */
#include "netdiag/srv_answer.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dns_wire.h"

namespace kv::netdiag {
namespace {

using kv::netdiag::dnswire::Bytes;
using kv::netdiag::dnswire::put16;
using kv::netdiag::dnswire::putName;

// Writes six 16-bit fields, 12 bytes in all, so the first name after it starts at offset 12, where
// the pointers in this file aim. The last two counts, authority and additional records, stay zero.
Bytes header(std::uint16_t flags, std::uint16_t questions, std::uint16_t answers) {
    Bytes b;
    put16(b, 0x1234);
    put16(b, flags);
    put16(b, questions);
    put16(b, answers);
    put16(b, 0);
    put16(b, 0);
    return b;
}

// The record's owner is a pointer to the question name at offset 12.
void putSrv(Bytes& b, std::uint16_t prio, std::uint16_t weight, std::uint16_t port,
            const Bytes& targetEncoded) {
    // The two top bits set mark a compression pointer; the other 14 bits, here 12, are an offset
    // from the start of the message.
    b.push_back(0xC0);
    b.push_back(12);
    put16(b, 33);
    put16(b, 1);
    put16(b, 0);
    put16(b, 600);
    // Priority, weight and port take 6 bytes and the target the rest: the 7-byte compressed target
    // below gives 13.
    put16(b, static_cast<std::uint16_t>(6 + targetEncoded.size()));
    put16(b, prio);
    put16(b, weight);
    put16(b, port);
    b.insert(b.end(), targetEncoded.begin(), targetEncoded.end());
}

Bytes encoded(const std::string& name) {
    Bytes b;
    putName(b, name);
    return b;
}

Bytes typicalAnswer() {
    Bytes b = header(0x8180, 1, 3);
    putName(b, "_ldap._tcp.dc._msdcs.corp.example.com");
    put16(b, 33);
    put16(b, 1);
    putSrv(b, 0, 100, 389, encoded("dc02.corp.example.com"));
    putSrv(b, 0, 200, 389, encoded("dc01.corp.example.com"));
    // Target compressed: "dc03" followed by a pointer to "corp.example.com" in the
    // question (offset 12 + length of "_ldap._tcp.dc._msdcs." labels = 12 + 21).
    Bytes compressed = {4, 'd', 'c', '0', '3', 0xC0, 33};
    // This record has the highest weight but a worse priority, so it would win if weight were
    // compared first. The 33 ending its target is an offset, not the SRV type.
    putSrv(b, 10, 900, 389, compressed);
    return b;
}

TEST(SrvAnswer, ReadsRecordsAndPicksThePreferredOne) {
    EXPECT_EQ(dcSrvName("corp.example.com"), "_ldap._tcp.dc._msdcs.corp.example.com");
    Bytes msg = typicalAnswer();
    auto records = parseSrvAnswer(msg);
    ASSERT_TRUE(records.ok()) << records.error().text();
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].target, "dc02.corp.example.com");
    EXPECT_EQ((*records)[0].port, 389);
    EXPECT_EQ((*records)[2].target, "dc03.corp.example.com");
    EXPECT_EQ((*records)[2].priority, 10);

    const SrvRecord* best = preferredSrvRecord(*records);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->target, "dc01.corp.example.com");  // priority 0, the higher weight

    // A lone record whose target is the root, read as an empty name, is how DNS says the service
    // is not offered, so there is nothing to prefer.
    std::vector<SrvRecord> noService = {{0, 0, 0, ""}};
    EXPECT_EQ(preferredSrvRecord(noService), nullptr);
    EXPECT_EQ(preferredSrvRecord({}), nullptr);
}

TEST(SrvAnswer, SkipsOtherRecordTypes) {
    Bytes b = header(0x8180, 0, 2);
    b.push_back(0);  // owner: root
    put16(b, 1);     // A record
    put16(b, 1);
    put16(b, 0);
    put16(b, 60);
    // The parser must step over these 4 data bytes to find the SRV record behind them.
    put16(b, 4);
    b.insert(b.end(), {10, 0, 0, 5});
    // putSrv's owner pointer to offset 12 is the root owner above: fine for the parser.
    putSrv(b, 1, 1, 389, encoded("dc.x"));
    auto records = parseSrvAnswer(b);
    ASSERT_TRUE(records.ok()) << records.error().text();
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].target, "dc.x");
}

TEST(SrvAnswer, MalformedMessagesAreErrors) {
    const Bytes good = typicalAnswer();
    // Every truncation of a valid message fails cleanly.
    for (std::size_t len = 0; len < good.size(); ++len) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(len));
        EXPECT_FALSE(parseSrvAnswer(cut).ok()) << "length " << len;
    }

    Bytes loop = header(0x8180, 1, 0);
    loop.push_back(0xC0);
    loop.push_back(12);  // a pointer to itself
    put16(loop, 33);
    put16(loop, 1);
    auto looped = parseSrvAnswer(loop);
    ASSERT_FALSE(looped.ok());
    EXPECT_NE(looped.error().text().find("loop"), std::string::npos);

    Bytes outside = header(0x8180, 1, 0);
    // 0xC3FF points to offset 1023, while the whole message is 18 bytes long.
    outside.push_back(0xC3);
    outside.push_back(0xFF);  // points past the end
    put16(outside, 33);
    put16(outside, 1);
    EXPECT_FALSE(parseSrvAnswer(outside).ok());

    Bytes badLabel = header(0x8180, 1, 0);
    badLabel.push_back(0x80);  // reserved label type
    EXPECT_FALSE(parseSrvAnswer(badLabel).ok());

    // The low four bits of the flags are the response code: 0x8183 carries 3, no such name.
    Bytes nxdomain = header(0x8183, 0, 0);
    auto nx = parseSrvAnswer(nxdomain);
    ASSERT_FALSE(nx.ok());
    EXPECT_NE(nx.error().text().find("error code 3"), std::string::npos);

    // rdlength shorter than the SRV fields and their name.
    Bytes shortRd = header(0x8180, 0, 1);
    shortRd.push_back(0);
    put16(shortRd, 33);
    put16(shortRd, 1);
    put16(shortRd, 0);
    put16(shortRd, 0);
    // Seven bytes leave one for the name after the 6 fixed ones, yet the name takes 4. All its
    // bytes are present in the message, so only the record's own length is exceeded.
    put16(shortRd, 7);
    put16(shortRd, 0);
    put16(shortRd, 0);
    put16(shortRd, 389);
    shortRd.push_back(2);
    shortRd.push_back('d');
    shortRd.push_back('c');
    shortRd.push_back(0);
    EXPECT_FALSE(parseSrvAnswer(shortRd).ok());

    // A name longer than 255 bytes.
    Bytes longName = header(0x8180, 1, 0);
    // Each label has the permitted 63 letters, but five of them with their length bytes and the
    // final zero make 5 * 64 + 1 = 321 bytes.
    for (int i = 0; i < 5; ++i) {
        longName.push_back(63);
        longName.insert(longName.end(), 63, 'a');
    }
    longName.push_back(0);
    put16(longName, 33);
    put16(longName, 1);
    EXPECT_FALSE(parseSrvAnswer(longName).ok());
}

}  // namespace
}  // namespace kv::netdiag
