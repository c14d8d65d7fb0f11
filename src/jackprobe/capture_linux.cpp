// The capture on Linux: libpcap in promiscuous mode on the interface named with "-i", the
// outbound interface, or every up Ethernet interface when neither is known, filtered to
// the discovery multicast addresses, written to "discovery.pcapng" with the project's
// writer (one interface description per interface, with its name).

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
#include "jackprobe/interface_names.h"
#include "jackprobe/interrupt.h"
#include "jackprobe/interrupt_linux.h"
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
        if (rc == PCAP_ERROR || rc == PCAP_ERROR_PERM_DENIED) {
            why = pcap_geterr(h.get());
        }
        return kv::Error("pcap open " + name + ": " + why,
                         rc == PCAP_ERROR_PERM_DENIED ? std::string(kCapturePermissionCode) : "");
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
    std::uint32_t interfaceId = 0;  // of the capture being read
    bool nano = false;
    SeenProtocols* seen = nullptr;  // with "-until-found"
    std::optional<kv::Error> error;
};

void onFrame(u_char* user, const pcap_pkthdr* h, const u_char* bytes) {
    auto* state = reinterpret_cast<WriteState*>(user);
    if (state->error) {
        return;
    }
    const std::span<const std::uint8_t> frame(bytes, h->caplen);
    auto st =
        state->writer->writePacket(timestampNs(*h, state->nano), frame, h->len, state->interfaceId);
    if (!st) {
        state->error = st.error();
    }
    if (state->seen != nullptr) {
        noteUsableFrame(frame, *state->seen);
    }
}

// The remaining time on one self-rewriting line of a terminal, redrawn when the whole
// seconds (or, with "-until-found", the protocols seen) change.
class RemainingLine {
  public:
    explicit RemainingLine(std::FILE* err) : err_(err) {}

    void show(Clock::duration remaining, const SeenProtocols* seen) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(remaining);
        const std::string text = remainingText(seconds, seen);
        if (text == shown_) {
            return;
        }
        shown_ = text;
        width_ = std::max(width_, text.size() + 3);
        write(err_, "\r" + text + std::string(width_ - text.size(), ' '));
        std::fflush(err_);
    }

    void clear() {
        write(err_, "\r" + std::string(std::max<std::size_t>(width_, 40), ' ') + "\r");
        std::fflush(err_);
    }

  private:
    std::FILE* err_;
    std::string shown_;
    std::size_t width_ = 0;
};

// The interfaces to listen on: the one named with "-i", the outbound one when it is an
// Ethernet interface (not a VPN tunnel, say), or else every up Ethernet interface.
kv::Result<std::vector<std::string>> chooseInterfaces(const CaptureRequest& request,
                                                      std::FILE* err) {
    if (!request.interfaceName.empty()) {
        if (auto known = checkInterfaceName(request.interfaceName, interfaceNames()); !known) {
            return known.error();
        }
        write(err, "Capturing on interface " + request.interfaceName + "...\n");
        return std::vector<std::string>{request.interfaceName};
    }
    const std::vector<std::string> ethernet = ethernetInterfaceNames();
    if (auto ip = outboundIP(); ip) {
        if (auto name = interfaceNameForIP(*ip);
            name && std::find(ethernet.begin(), ethernet.end(), *name) != ethernet.end()) {
            write(err, "Capturing on outbound interface " + *name + "...\n");
            return std::vector<std::string>{*name};
        }
    }
    if (ethernet.empty()) {
        return kv::Error("no Ethernet interface is up");
    }
    return ethernet;
}

// Opens the interfaces to listen on. Promiscuous mode is part of opening a handle: when
// it cannot be had, the interface is opened without it, the capture goes on, and a
// warning says so. An interface without Ethernet framing is passed over, or refused
// when it was named with "-i".
kv::Result<std::vector<Capture>> openCaptures(const std::vector<std::string>& names,
                                              const CaptureRequest& request, std::FILE* err) {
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
            if (!request.interfaceName.empty()) {
                return kv::Error("interface " + name + " is not an Ethernet interface");
            }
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
    return captures;
}

// The filter for the discovery multicast addresses on every capture, reads that never
// block, and the descriptor each capture is waited on with.
kv::Status filterDiscoveryFrames(std::vector<Capture>& captures) {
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
    return {};
}

// "discovery.pcapng" in the capture folder, with one interface description per capture,
// numbered as the captures are.
kv::Result<PcapngWriter> createCaptureFile(const std::string& dir,
                                           const std::vector<Capture>& captures) {
    std::vector<PcapngInterface> interfaces;
    for (const Capture& c : captures) {
        interfaces.push_back({DLT_EN10MB, kSnapLength, c.name});
    }
    const std::string path = (std::filesystem::path(dir) / std::string(kPcapngFileName)).string();
    return PcapngWriter::create(path, interfaces);
}

// The capture: waits for frames and writes them until the deadline, an interrupt, or
// (with "-until-found") both protocols; a terminal sees the time left.
kv::Status waitForFrames(std::vector<Capture>& captures, const CaptureRequest& request,
                         WriteState& state, std::FILE* err) {
    const bool showProgress = ::isatty(::fileno(err)) == 1;
    RemainingLine remainingLine(err);
    const Clock::time_point start = Clock::now();
    const Duration total = captureTime(request.duration);
    const Clock::time_point deadline =
        total >= Clock::time_point::max() - start ? Clock::time_point::max() : start + total;
    std::vector<pollfd> fds;
    for (const Capture& c : captures) {
        fds.push_back({c.fd, POLLIN, 0});
    }
    fds.push_back({interruptDescriptor(), POLLIN, 0});  // ignored by poll when -1
    const auto bothSeen = [&] { return state.seen != nullptr && state.seen->both(); };
    for (Clock::time_point now = Clock::now(); now < deadline && !interrupted() && !bothSeen();
         now = Clock::now()) {
        const auto remaining = deadline - now;
        if (showProgress) {
            remainingLine.show(remaining, state.seen);
        }
        // Wake when the whole seconds left change (for the terminal line) or at the
        // deadline; a frame or an interrupt wakes earlier.
        const auto nextSecond = remaining - (std::chrono::ceil<std::chrono::seconds>(remaining) -
                                             std::chrono::seconds(1));
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(remaining, nextSecond));
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs.count()));
        if (ready < 0 && errno != EINTR) {
            return kv::Error(std::string("poll: ") + std::strerror(errno));
        }
        for (std::size_t i = 0; ready > 0 && i < captures.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
                continue;
            }
            state.interfaceId = static_cast<std::uint32_t>(i);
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
        remainingLine.clear();
    }
    return {};
}

// The path of this program, for the permission hint.
std::string programPath() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("jackprobe") : path.string();
}

}  // namespace

std::string_view captureFailurePrefix() {
    return "capture failed: ";
}

std::string captureFailureHint(const kv::Error& error) {
    if (!error.has(kCapturePermissionCode)) {
        return {};
    }
    return "A live capture needs root or the CAP_NET_RAW capability: run jackprobe with sudo, "
           "or allow it once with: sudo setcap cap_net_raw+ep " +
           programPath() + "\n";
}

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

kv::Status runCapture(const CaptureRequest& request, std::FILE* out, std::FILE* err) {
    auto names = chooseInterfaces(request, err);
    if (!names) {
        return names.error();
    }
    auto captures = openCaptures(*names, request, err);
    if (!captures) {
        return captures.error();
    }
    if (auto filtered = filterDiscoveryFrames(*captures); !filtered) {
        return filtered;
    }
    auto writer = createCaptureFile(request.dir, *captures);
    if (!writer) {
        return writer.error();
    }
    SeenProtocols seen;
    WriteState state;
    state.writer = &*writer;
    state.seen = request.untilFound ? &seen : nullptr;

    write(out, capturingLine(request.duration));
    std::fflush(out);
    if (auto waited = waitForFrames(*captures, request, state, err); !waited) {
        return waited;
    }

    // Stop: the handles close (and the interfaces leave promiscuous mode), the file ends.
    captures->clear();
    auto closed = writer->close();
    if (interrupted()) {
        return interruptedError();
    }
    if (closed && seen.both()) {
        write(err, "LLDP and CDP seen: capture ended early.\n");
    }
    return closed;
}

}  // namespace jackprobe
