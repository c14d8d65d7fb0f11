// A tiny DNS responder for tests inside a network namespace: on 127.0.0.1:53 it answers
//   SRV  _ldap._tcp.dc._msdcs.<domain>  →  0 100 389 dc01.<domain>
//   A    dc01.<domain>                  →  10.0.0.5
// and every other name with "no such name". It ends after the given number of seconds.
// Usage: netdiag_dns_stub <domain> <seconds>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dns_wire.h"

namespace {

using kv::netdiag::dnswire::Bytes;
using kv::netdiag::dnswire::put16;
using kv::netdiag::dnswire::putName;

// The question's name (uncompressed labels) and the offset after it; false when malformed.
bool readQuestion(const Bytes& q, std::string& name, std::size_t& end) {
    // The DNS header takes 12 bytes and the question's name starts right after it.
    std::size_t pos = 12;
    while (pos < q.size() && q[pos] != 0) {
        std::size_t len = q[pos];
        // The two top bits mark a compression pointer, which is not followed here. The length test
        // also demands one byte after the label, for the next length or the closing zero: a 4-byte
        // label at 12 needs index 17 to exist, and 17 is the next position.
        if ((len & 0xC0) != 0 || pos + 1 + len >= q.size()) {
            return false;
        }
        if (!name.empty()) {
            name += '.';
        }
        name.append(reinterpret_cast<const char*>(&q[pos + 1]), len);
        pos += 1 + len;
    }
    // Past the closing zero come two bytes of type and two of class, so end is the offset just
    // after the whole question.
    end = pos + 1 + 4;
    return pos < q.size() && end <= q.size();
}

// DNS names compare without regard to ASCII case, so both the domain argument and the asked name
// go through this before they are compared.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: netdiag_dns_stub <domain> <seconds>\n");
        return 2;
    }
    const std::string domain = lower(argv[1]);
    // A steady clock keeps the run time right if the system time is changed. atoi turns text that
    // is no number into 0, which ends the loop at once.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("bind 127.0.0.1:53");
        return 1;
    }
    // Printed after the bind has succeeded and flushed at once, since output to a pipe is
    // buffered; whoever reads this line knows that queries can be sent.
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms limit lets the loop look at the deadline again when no query arrives.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        Bytes q(4096);
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n =
            ::recvfrom(fd, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        // This covers both a failed receive, which returns -1, and a packet too short for a
        // header.
        if (n < 12) {
            continue;
        }
        // The buffer is cut to the bytes received, because readQuestion takes its bounds from the
        // size.
        q.resize(static_cast<std::size_t>(n));
        std::string name;
        std::size_t end = 0;
        if (!readQuestion(q, name, end)) {
            continue;
        }
        name = lower(name);
        // The type is the first of the two fields before end, high byte first: 0x00 0x21 gives 33.
        unsigned qtype = (q[end - 4] << 8) | q[end - 3];
        Bytes answers;
        unsigned count = 0;
        bool known = false;
        if (name == "_ldap._tcp.dc._msdcs." + domain) {
            // Set before the type is looked at: a known name asked for another type gets an empty
            // answer without an error, not "no such name".
            known = true;
            if (qtype == 33) {
                Bytes target;
                putName(target, "dc01." + domain);
                // A compression pointer: the two top bits plus offset 12, where the question's
                // name lies in the copied packet.
                put16(answers, 0xC00C);
                put16(answers, 33);
                put16(answers, 1);
                // The time to live is a 32-bit field, written as two halves: 0 and 60 make 60
                // seconds.
                put16(answers, 0);
                put16(answers, 60);
                // Priority, weight and port take 6 bytes, and the target follows. For the domain
                // corp.local the target dc01.corp.local takes 17 bytes on the wire, so the length
                // is 23.
                put16(answers, static_cast<unsigned>(6 + target.size()));
                put16(answers, 0);
                put16(answers, 100);
                put16(answers, 389);
                answers.insert(answers.end(), target.begin(), target.end());
                count = 1;
            }
        } else if (name == "dc01." + domain) {
            known = true;
            if (qtype == 1) {
                put16(answers, 0xC00C);
                put16(answers, 1);
                put16(answers, 1);
                put16(answers, 0);
                put16(answers, 60);
                put16(answers, 4);
                answers.insert(answers.end(), {10, 0, 0, 5});
                count = 1;
            }
        }
        // The reply starts as a copy of the query's header and question, which carries over the ID
        // that the client matches on. Whatever followed the question is cut off.
        Bytes r(q.begin(), q.begin() + static_cast<long>(end));
        r[2] = 0x81;
        r[3] = known ? 0x80 : 0x83;  // no error, or no such name
        r[6] = 0;
        r[7] = static_cast<std::uint8_t>(count);
        // The authority and additional counts must be cleared, since those records were cut off; a
        // query with an EDNS record would otherwise leave a count of 1 with nothing behind it.
        r[8] = r[9] = r[10] = r[11] = 0;
        r.insert(r.end(), answers.begin(), answers.end());
        ::sendto(fd, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
    ::close(fd);
    return 0;
}
