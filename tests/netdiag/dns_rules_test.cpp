/*
 * Checks how the list of DNS servers is built and used. Addresses come from WMI rows, one search
 * order per adapter, or from the nameserver lines of resolv.conf, and the WMI path merges them
 * into one list without blanks or repeats. Each address then becomes an endpoint on port 53 that
 * must split back into host and port. A separate rule tells whether a resolv.conf names nothing
 * but local stubs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "netdiag/dns_rules.h"

namespace kv::netdiag {
namespace {

std::vector<std::string> addresses(const std::vector<DNSServer>& servers) {
    std::vector<std::string> out;
    for (const DNSServer& s : servers) {
        // Building the list contacts no server, so Alive must still be false here. EXPECT is
        // needed because the ASSERT macros return without a value and do not compile in a function
        // that returns one.
        EXPECT_FALSE(s.Alive);
        out.push_back(s.Address);
    }
    return out;
}

TEST(DNSServers, FirstOccurrenceKeptInRowOrder) {
    std::vector<DNSServer> servers;
    appendDNSServers(servers, {"10.0.0.2", "", "10.0.0.3"});
    appendDNSServers(servers, {});  // an adapter without a search order
    appendDNSServers(servers, {"10.0.0.3", "fd00::53", "10.0.0.2", "10.0.0.4"});
    EXPECT_EQ(addresses(servers),
              (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "fd00::53", "10.0.0.4"}));
}

TEST(DNSServers, FromWMIRows) {
    using platform::WmiObject;
    const std::vector<WmiObject> objects = {
        {{"IPEnabled", true},
         {"DNSServerSearchOrder", std::vector<std::string>{"10.0.0.2", "10.0.0.3"}}},
        {{"IPEnabled", true}, {"DNSServerSearchOrder", std::monostate{}}},  // null: none
        {{"IPEnabled", true},
         {"DNSServerSearchOrder", std::vector<std::string>{"", "10.0.0.3", "fd00::53"}}},
    };
    std::vector<win32NetworkAdapterConfiguration> rows;
    ASSERT_TRUE(platform::fillWmiRows(objects, rows).ok());
    EXPECT_EQ(addresses(dnsServersFromRows(rows)),
              (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "fd00::53"}));
    // The property names must match the columns selected in the query below, in the same order; a
    // field added to the row type changes both.
    EXPECT_EQ(platform::wmiPropertyNames<win32NetworkAdapterConfiguration>(),
              (std::vector<std::string>{"IPEnabled", "DNSServerSearchOrder"}));
    EXPECT_EQ(kDNSServerQuery,
              "SELECT IPEnabled, DNSServerSearchOrder FROM Win32_NetworkAdapterConfiguration "
              "WHERE IPEnabled = True");
}

TEST(DNSServers, EndpointsAndTheirSplit) {
    struct Case {
        const char* address;
        const char* endpoint;
        const char* host;  // nullptr: the endpoint does not split
    };
    // An address with a colon is put in brackets, so the port's colon stays distinct. "[::1]" gets
    // a second pair and "a]b" gets none, and both leave brackets that the split rejects.
    const Case cases[] = {
        {"10.0.0.2", "10.0.0.2:53", "10.0.0.2"},
        {"fd00::53", "[fd00::53]:53", "fd00::53"},
        {"fe80::1%eth0", "[fe80::1%eth0]:53", "fe80::1%eth0"},
        {"[::1]", "[[::1]]:53", nullptr},
        {"a]b", "a]b:53", nullptr},
    };
    for (const Case& c : cases) {
        std::string endpoint = dnsServerEndpoint(c.address);
        EXPECT_EQ(endpoint, c.endpoint);
        Result<HostPort> split = splitHostPort(endpoint);
        if (c.host == nullptr) {
            EXPECT_FALSE(split.ok()) << endpoint;
        } else {
            ASSERT_TRUE(split.ok()) << endpoint;
            EXPECT_EQ(split->host, c.host);
            EXPECT_EQ(split->port, "53");
        }
    }
    EXPECT_FALSE(splitHostPort("10.0.0.2").ok());
    EXPECT_FALSE(splitHostPort("[fd00::1]").ok());
    // Without brackets the last colon could belong to the address, so the split refuses instead of
    // guessing.
    EXPECT_FALSE(splitHostPort("fd00::1:53").ok());
}

TEST(ResolvConf, NameserversAndTheStubRule) {
    std::vector<std::string> stub =
        parseResolvConfNameservers(test::readFixture("resolv_stub.conf"));
    EXPECT_EQ(stub, (std::vector<std::string>{"127.0.0.53"}));
    EXPECT_TRUE(onlyLocalStubs(stub));

    std::vector<std::string> upstream =
        parseResolvConfNameservers(test::readFixture("resolv_upstream.conf"));
    EXPECT_EQ(upstream, (std::vector<std::string>{"10.0.0.2", "10.0.0.3", "fd00::53", "10.0.0.2"}));
    EXPECT_FALSE(onlyLocalStubs(upstream));

    // The keyword may be indented and followed by a tab, and text after the address is ignored.
    // Lines starting with # or ; are skipped, "nameservers" is not the keyword, and a keyword
    // without an address adds nothing.
    EXPECT_EQ(parseResolvConfNameservers("  nameserver\t10.1.1.1 # office\n"
                                         "#nameserver 10.9.9.9\n"
                                         "; nameserver 10.8.8.8\n"
                                         "nameservers 10.7.7.7\n"
                                         "nameserver\n"),
              (std::vector<std::string>{"10.1.1.1"}));

    EXPECT_TRUE(onlyLocalStubs({"127.0.0.53", "127.0.0.1", "::1"}));
    EXPECT_FALSE(onlyLocalStubs({"127.0.0.53", "10.0.0.2"}));
    // An empty list has no stub in it and must give false, which a plain "all are loopback" test
    // would get wrong.
    EXPECT_FALSE(onlyLocalStubs({}));
    EXPECT_FALSE(onlyLocalStubs({"not-an-address"}));
}

}  // namespace
}  // namespace kv::netdiag
