// The interface table on Linux: the links and their addresses from rtnetlink (the
// address flags tell tentative, duplicate and deprecated addresses), the link kind and
// speed from sysfs, and the gateways of the default routes from /proc/net/route and
// /proc/net/ipv6_route. Every reply of the kernel is walked with its length checks.

#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/small_file.h"
#include "common/text.h"
#include "platform/interfaces.h"
#include "platform/linux_tables.h"

namespace kv::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxAttributeFile = 4096;
constexpr std::size_t kMaxRouteTable = 4 * 1024 * 1024;

Error systemError(std::string_view what, int err) {
    return Error(std::string(what) + ": " + std::strerror(err));
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Interface names are single path components; anything else is not looked up.
bool safeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// One message of a netlink answer: its type and its payload after the header.
struct NetlinkMessage {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> payload;
};

constexpr std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Sends one dump request (RTM_GETLINK or RTM_GETADDR, all families) and calls `visit`
// with every message of the answer until its end. A message whose length does not fit
// what was received ends the reading of that part.
Status netlinkDump(std::uint16_t type, const std::function<void(const NetlinkMessage&)>& visit) {
    Socket sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (sock.get() < 0) {
        return systemError("netlink socket", errno);
    }
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = AF_UNSPEC;
    if (::send(sock.get(), &request, sizeof request, 0) < 0) {
        return systemError("netlink send", errno);
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::recv(sock.get(), buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemError("netlink receive", errno);
        }
        if (got == 0) {
            return Error("netlink: the answer ended early");
        }
        const std::span<const std::uint8_t> data(buffer.data(), static_cast<std::size_t>(got));
        std::size_t pos = 0;
        while (data.size() - pos >= sizeof(nlmsghdr)) {
            nlmsghdr h;
            std::memcpy(&h, data.data() + pos, sizeof h);
            if (h.nlmsg_len < sizeof h || h.nlmsg_len > data.size() - pos) {
                break;
            }
            const auto payload = data.subspan(pos + sizeof h, h.nlmsg_len - sizeof h);
            if (h.nlmsg_type == NLMSG_DONE) {
                return {};
            }
            if (h.nlmsg_type == NLMSG_ERROR) {
                nlmsgerr e{};
                const int code = payload.size() >= sizeof e
                                     ? (std::memcpy(&e, payload.data(), sizeof e), -e.error)
                                     : EIO;
                return systemError("netlink", code);
            }
            visit({h.nlmsg_type, payload});
            pos += align4(h.nlmsg_len);
        }
    }
}

// The fixed part of a message, when the payload holds it.
template <class T>
std::optional<T> fixedPart(const NetlinkMessage& m) {
    if (m.payload.size() < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, m.payload.data(), sizeof value);
    return value;
}

// Calls visit(type, data) for every attribute after the fixed part of `fixed` bytes.
template <class Visit>
void forEachAttribute(const NetlinkMessage& m, std::size_t fixed, Visit visit) {
    std::size_t pos = align4(fixed);
    while (pos < m.payload.size() && m.payload.size() - pos >= sizeof(rtattr)) {
        rtattr a;
        std::memcpy(&a, m.payload.data() + pos, sizeof a);
        if (a.rta_len < sizeof a || a.rta_len > m.payload.size() - pos) {
            return;
        }
        visit(a.rta_type, m.payload.subspan(pos + sizeof a, a.rta_len - sizeof a));
        pos += align4(a.rta_len);
    }
}

template <class T>
std::optional<T> attributeValue(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

// The link's speed in Mbit/s from sysfs, as bits per second; 0 when unknown.
std::uint64_t linkSpeedBps(const fs::path& dir) {
    auto text = readSmallFile(dir / "speed", kMaxAttributeFile);
    if (!text) {
        return 0;
    }
    const std::string_view digits = trimSpace(*text);
    long long mbps = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mbps);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || mbps <= 0 ||
        mbps >= 4294967295LL) {
        return 0;  // the kernel prints -1 (or 4294967295 on old kernels) when unknown
    }
    return static_cast<std::uint64_t>(mbps) * 1000000u;
}

struct Link {
    int index = 0;
    NetworkInterface iface;
};

void readLink(const NetlinkMessage& m, std::vector<Link>& links) {
    const std::optional<ifinfomsg> info = fixedPart<ifinfomsg>(m);
    if (m.type != RTM_NEWLINK || !info) {
        return;
    }
    Link link;
    link.index = info->ifi_index;
    NetworkInterface& n = link.iface;
    n.index = static_cast<std::uint32_t>(info->ifi_index);
    // Working means administratively up with a working link, like an operational
    // interface on Windows.
    n.enabled = (info->ifi_flags & IFF_UP) != 0;
    n.up = n.enabled && (info->ifi_flags & IFF_RUNNING) != 0;
    n.loopback = (info->ifi_flags & IFF_LOOPBACK) != 0;
    LinuxLinkFacts facts;
    facts.type = info->ifi_type;
    forEachAttribute(m, sizeof(ifinfomsg), [&](unsigned type, std::span<const std::uint8_t> data) {
        switch (type) {
            case IFLA_IFNAME: {
                const auto* text = reinterpret_cast<const char*>(data.data());
                n.name.assign(text, strnlen(text, data.size()));
                break;
            }
            case IFLA_ADDRESS:
                // The loopback device's address is all zeros: no hardware address.
                for (std::uint8_t b : data) {
                    if (b != 0) {
                        n.hardwareAddress.assign(data.begin(), data.end());
                        break;
                    }
                }
                break;
            case IFLA_MTU:
                n.mtu = attributeValue<std::uint32_t>(data).value_or(0);
                break;
            case IFLA_OPERSTATE:
                n.operStatus =
                    operStatusOfLinuxLink(attributeValue<std::uint8_t>(data).value_or(0));
                break;
            default:
                break;
        }
    });
    if (safeName(n.name)) {
        const fs::path dir = fs::path("/sys/class/net") / n.name;
        facts.wireless = pathExists(dir / "wireless") || pathExists(dir / "phy80211");
        facts.tunFlags = pathExists(dir / "tun_flags");
        n.transmitSpeedBps = n.receiveSpeedBps = linkSpeedBps(dir);
    }
    n.ifType = ifTypeOfLinuxLink(facts);
    links.push_back(std::move(link));
}

void readAddress(const NetlinkMessage& m, std::vector<Link>& links) {
    const std::optional<ifaddrmsg> info = fixedPart<ifaddrmsg>(m);
    if (m.type != RTM_NEWADDR || !info) {
        return;
    }
    const std::size_t width = info->ifa_family == AF_INET    ? 4
                              : info->ifa_family == AF_INET6 ? 16
                                                             : 0;
    if (width == 0) {
        return;
    }
    std::optional<IPAddress> address;
    std::optional<IPAddress> local;
    std::uint32_t flags = info->ifa_flags;
    unsigned protocol = 0;
    forEachAttribute(m, sizeof(ifaddrmsg), [&](unsigned type, std::span<const std::uint8_t> data) {
        if ((type == IFA_ADDRESS || type == IFA_LOCAL) && data.size() == width) {
            (type == IFA_LOCAL ? local : address) = IPAddress::fromBytes(data);
        } else if (type == IFA_FLAGS) {
            flags = attributeValue<std::uint32_t>(data).value_or(flags);
        } else if (type == IFA_PROTO) {
            protocol = attributeValue<std::uint8_t>(data).value_or(0);
        }
    });
    // IFA_LOCAL is the address itself; IFA_ADDRESS is the peer on point-to-point links.
    const std::optional<IPAddress>& ip = local ? local : address;
    if (!ip) {
        return;
    }
    InterfaceAddress entry;
    entry.ip = *ip;
    entry.prefixLength = info->ifa_prefixlen;
    if ((flags & IFA_F_DADFAILED) != 0) {
        entry.state = AddressState::Duplicate;
    } else if ((flags & IFA_F_TENTATIVE) != 0) {
        entry.state = AddressState::Tentative;
    } else if ((flags & IFA_F_DEPRECATED) != 0) {
        entry.state = AddressState::Deprecated;
    }
    LinuxAddressFacts facts;
    facts.ipv6 = info->ifa_family == AF_INET6;
    facts.linkLocal = facts.ipv6 && ip->bytes()[0] == 0xfe && (ip->bytes()[1] & 0xc0) == 0x80;
    facts.flags = flags;
    facts.protocol = protocol;
    facts.prefixLength = info->ifa_prefixlen;
    entry.origin = originOfLinuxAddress(facts);
    for (Link& link : links) {
        if (link.index == static_cast<int>(info->ifa_index)) {
            // A link with an IPv4 lease has its DHCP client on.
            if (!facts.ipv6 && entry.origin == AddressOrigin::DHCP) {
                link.iface.dhcpEnabled = true;
            }
            link.iface.addresses.push_back(entry);
            return;
        }
    }
}

}  // namespace

Result<std::vector<NetworkInterface>> listNetworkInterfaces() {
    std::vector<Link> links;
    if (Status st = netlinkDump(RTM_GETLINK, [&](const NetlinkMessage& m) { readLink(m, links); });
        !st) {
        return st.error();
    }
    if (Status st =
            netlinkDump(RTM_GETADDR, [&](const NetlinkMessage& m) { readAddress(m, links); });
        !st) {
        return st.error();
    }
    const std::vector<RouteEntry> routes4 =
        parseProcNetRoute(readSmallFile("/proc/net/route", kMaxRouteTable).value_or(""));
    const std::vector<RouteEntry> routes6 =
        parseProcNetIpv6Route(readSmallFile("/proc/net/ipv6_route", kMaxRouteTable).value_or(""));
    std::vector<NetworkInterface> interfaces;
    interfaces.reserve(links.size());
    for (Link& link : links) {
        NetworkInterface& n = link.iface;
        n.gateways = defaultGatewaysOf(routes4, n.name);
        for (const IPAddress& gw : defaultGatewaysOf(routes6, n.name)) {
            n.gateways.push_back(gw);
        }
        interfaces.push_back(std::move(n));
    }
    return interfaces;
}

}  // namespace kv::platform
