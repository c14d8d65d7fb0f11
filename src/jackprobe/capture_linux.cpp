// The capture on Linux: libpcap in promiscuous mode on the outbound interface (or on
// every up Ethernet interface when it is not known), filtered to the discovery
// multicast addresses, written to "discovery.pcapng" with the project's writer.

#include "jackprobe/capture_linux.h"

#include <pcap/pcap.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "discovery/pcapng_writer.h"
#include "jackprobe/capture.h"
#include "jackprobe/outbound_interface.h"
#include "platform/interfaces.h"

namespace jackprobe {

using namespace kv::discovery;
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSnapLength = 262144;
constexpr int kBufferTimeoutMs = 100;

struct PcapCloser {
    void operator()(pcap_t* p) const { pcap_close(p); }
};
using PcapHandle = std::unique_ptr<pcap_t, PcapCloser>;

struct Capture {
    std::string name;
    PcapHandle handle;
    int fd = -1;
    bool nano = false;  // time stamps in nanoseconds (else microseconds)
};

void write(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
}

// Opens and activates `name`; `promiscuous` asks for promiscuous mode.
kv::Result<PcapHandle> openHandle(const std::string& name, bool promiscuous) {
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    PcapHandle h(pcap_create(name.c_str(), errbuf));
    if (!h) {
        return kv::Error("pcap open " + name + ": " + errbuf);
    }
    pcap_set_snaplen(h.get(), kSnapLength);
    pcap_set_promisc(h.get(), promiscuous ? 1 : 0);
    pcap_set_timeout(h.get(), kBufferTimeoutMs);
    pcap_set_immediate_mode(h.get(), 1);
    pcap_set_tstamp_precision(h.get(), PCAP_TSTAMP_PRECISION_NANO);
    const int rc = pcap_activate(h.get());
    if (rc < 0) {
        std::string why = pcap_statustostr(rc);
        if (rc == PCAP_ERROR) {
            why = pcap_geterr(h.get());
        }
        return kv::Error("pcap open " + name + ": " + why);
    }
    if (promiscuous && rc == PCAP_WARNING_PROMISC_NOTSUP) {
        return kv::Error("pcap open " + name + ": " + pcap_statustostr(rc));
    }
    return h;
}

// The time stamp of a frame in nanoseconds since 1970.
std::uint64_t timestampNs(const pcap_pkthdr& h, bool nano) {
    const auto seconds = static_cast<std::uint64_t>(h.ts.tv_sec);
    const auto fraction = static_cast<std::uint64_t>(h.ts.tv_usec);
    return seconds * 1000000000ULL + (nano ? fraction : fraction * 1000ULL);
}

struct WriteState {
    PcapngWriter* writer = nullptr;
    bool nano = false;
    std::optional<kv::Error> error;
};

void onFrame(u_char* user, const pcap_pkthdr* h, const u_char* bytes) {
    auto* state = reinterpret_cast<WriteState*>(user);
    if (state->error) {
        return;
    }
    auto st = state->writer->writePacket(timestampNs(*h, state->nano),
                                         std::span<const std::uint8_t>(bytes, h->caplen), h->len);
    if (!st) {
        state->error = st.error();
    }
}

// The remaining time on one self-rewriting line of a terminal, redrawn when the whole
// seconds change.
void showRemaining(std::FILE* err, Clock::duration remaining, std::chrono::seconds& shown) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(remaining);
    if (seconds == shown) {
        return;
    }
    shown = seconds;
    write(err, "\rCapturing... " + formatDuration(seconds) + " remaining   ");
    std::fflush(err);
}

void clearRemaining(std::FILE* err) {
    write(err, "\r" + std::string(40, ' ') + "\r");
    std::fflush(err);
}

}  // namespace

std::string pcapFilterExpression() {
    std::string expr;
    for (std::string_view mac : cdpLLDPFilterMACs) {
        std::string colons(mac);
        std::replace(colons.begin(), colons.end(), '-', ':');
        expr += (expr.empty() ? "" : " or ") + std::string("ether dst ") + colons;
    }
    return expr;
}

std::vector<std::string> ethernetInterfaceNames() {
    std::vector<std::string> names;
    auto interfaces = kv::platform::listNetworkInterfaces();
    if (!interfaces) {
        return names;
    }
    for (const kv::platform::NetworkInterface& iface : *interfaces) {
        // Switched on (a link still coming up counts), with Ethernet framing: wired and
        // wireless links, not tunnels.
        if (iface.enabled && !iface.loopback &&
            (iface.ifType == kv::platform::kIfTypeEthernet ||
             iface.ifType == kv::platform::kIfTypeWiFi)) {
            names.push_back(iface.name);
        }
    }
    return names;
}

kv::Status runCapture(const std::string& dir, Duration duration, std::FILE* out, std::FILE* err) {
    // The interface: the outbound one when it is an Ethernet interface (not a VPN
    // tunnel, say), or else every up Ethernet interface.
    const std::vector<std::string> ethernet = ethernetInterfaceNames();
    std::vector<std::string> names;
    if (auto ip = outboundIP(); ip) {
        if (auto name = interfaceNameForIP(*ip);
            name && std::find(ethernet.begin(), ethernet.end(), *name) != ethernet.end()) {
            write(err, "Capturing on outbound interface (component " + *name + ")...\n");
            names.push_back(*name);
        }
    }
    if (names.empty()) {
        names = ethernet;
        if (names.empty()) {
            return kv::Error("no Ethernet interface is up");
        }
    }

    // Promiscuous mode is part of opening a handle: when it cannot be had, the
    // interface is opened without it and the capture goes on.
    std::vector<Capture> captures;
    std::optional<kv::Error> promiscError;
    for (const std::string& name : names) {
        auto h = openHandle(name, true);
        if (!h) {
            auto plain = openHandle(name, false);
            if (!plain) {
                return h.error();
            }
            if (!promiscError) {
                promiscError = h.error();
            }
            h = std::move(plain);
        }
        if (pcap_datalink(h->get()) != DLT_EN10MB) {
            continue;
        }
        const bool nano = pcap_get_tstamp_precision(h->get()) == PCAP_TSTAMP_PRECISION_NANO;
        captures.push_back({name, std::move(*h), -1, nano});
    }
    if (captures.empty()) {
        return kv::Error("no Ethernet interface to capture on");
    }
    if (promiscError) {
        write(err, "Warning: could not enable promiscuous mode: " + promiscError->text() +
                       " (CDP capture may be unreliable)\n");
    } else {
        write(err, "NIC promiscuous mode enabled for CDP capture.\n");
    }

    // The filter for the discovery multicast addresses; reads that never block.
    const std::string filter = pcapFilterExpression();
    for (Capture& c : captures) {
        bpf_program program{};
        if (pcap_compile(c.handle.get(), &program, filter.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
            return kv::Error("pcap filter " + c.name + ": " + pcap_geterr(c.handle.get()));
        }
        const int rc = pcap_setfilter(c.handle.get(), &program);
        pcap_freecode(&program);
        if (rc != 0) {
            return kv::Error("pcap filter " + c.name + ": " + pcap_geterr(c.handle.get()));
        }
        char errbuf[PCAP_ERRBUF_SIZE] = {};
        if (pcap_setnonblock(c.handle.get(), 1, errbuf) != 0) {
            return kv::Error("pcap open " + c.name + ": " + errbuf);
        }
        c.fd = pcap_get_selectable_fd(c.handle.get());
        if (c.fd < 0) {
            return kv::Error("pcap open " + c.name + ": no selectable descriptor");
        }
    }

    const std::string path = (std::filesystem::path(dir) / std::string(kPcapngFileName)).string();
    auto writer = PcapngWriter::create(path, DLT_EN10MB, kSnapLength);
    if (!writer) {
        return writer.error();
    }
    WriteState state;
    state.writer = &*writer;

    write(out, capturingLine(duration));
    std::fflush(out);

    // The capture: wait for frames until the deadline; a terminal sees the time left.
    const bool showProgress = ::isatty(::fileno(err)) == 1;
    const Clock::time_point start = Clock::now();
    const Duration total = captureTime(duration);
    const Clock::time_point deadline =
        total >= Clock::time_point::max() - start ? Clock::time_point::max() : start + total;
    std::vector<pollfd> fds;
    for (const Capture& c : captures) {
        fds.push_back({c.fd, POLLIN, 0});
    }
    std::chrono::seconds shown(-1);
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto remaining = deadline - now;
        if (showProgress) {
            showRemaining(err, remaining, shown);
        }
        // Wake when the whole seconds left change (for the terminal line) or at the
        // deadline; a frame wakes earlier.
        const auto nextSecond = remaining - (std::chrono::ceil<std::chrono::seconds>(remaining) -
                                             std::chrono::seconds(1));
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(remaining, nextSecond));
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs.count()));
        if (ready < 0 && errno != EINTR) {
            return kv::Error(std::string("poll: ") + std::strerror(errno));
        }
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
                continue;
            }
            state.nano = captures[i].nano;
            if (pcap_dispatch(captures[i].handle.get(), -1, onFrame,
                              reinterpret_cast<u_char*>(&state)) == PCAP_ERROR) {
                return kv::Error("pcap read " + captures[i].name + ": " +
                                 pcap_geterr(captures[i].handle.get()));
            }
        }
        if (state.error) {
            return *state.error;
        }
    }
    if (showProgress) {
        clearRemaining(err);
    }

    // Stop: the handles close (and the interfaces leave promiscuous mode), the file ends.
    captures.clear();
    return writer->close();
}

}  // namespace jackprobe
