// The capture on Windows: the packet monitor ("pktmon") records the discovery frames of
// the outbound adapter (or of all adapters) while the adapter is held in promiscuous
// mode, and converts its trace to pcapng.

#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "jackprobe/capture.h"
#include "jackprobe/outbound_interface.h"
#include "jackprobe/pktmon.h"
#include "jackprobe/pktmon_list.h"

namespace jackprobe {
namespace {

void write(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
}

// Runs pktmon in `dir`; a failure becomes "<what>: <cause> (output: <output>)".
kv::Status pktmon(const std::string& dir, const std::vector<std::string>& args,
                  const std::string& what) {
    kv::platform::ToolRun r = runCaptureTool(dir, "pktmon", args);
    if (!r.ok()) {
        return toolFailure(what, r);
    }
    return {};
}

}  // namespace

kv::Status runCapture(const std::string& dir, Duration duration, std::FILE* out, std::FILE* err) {
    return runPktmon(dir, duration, out, err);
}

kv::Status runPktmon(const std::string& dir, Duration duration, std::FILE* out, std::FILE* err) {
    // 1. and 2. Filters for the four discovery addresses only.
    if (auto st = pktmon(dir, {"filter", "remove"}, "pktmon filter remove"); !st) {
        return st;
    }
    for (std::string_view mac : cdpLLDPFilterMACs) {
        const std::string address(mac);
        if (auto st = pktmon(dir, {"filter", "add", "-m", address}, "pktmon filter add " + address);
            !st) {
            return st;
        }
    }

    // 3. The outbound adapter's component, or all adapters.
    std::string component = "nics";
    if (auto id = pktmonOutboundComponentID(); id && !id->empty()) {
        write(err, "Capturing on outbound interface (component " + *id + ")...\n");
        component = *id;
    }

    // 4. Promiscuous mode, held until this function returns.
    std::unique_ptr<Closer> promisc;
    if (auto p = enableNICPromiscMode(); p) {
        promisc = std::move(*p);
        write(err, "NIC promiscuous mode enabled for CDP capture.\n");
    } else {
        write(err, "Warning: could not enable promiscuous mode: " + p.error().text() +
                       " (CDP capture may be unreliable)\n");
    }
    struct CloseOnReturn {
        std::unique_ptr<Closer>& holder;
        ~CloseOnReturn() {
            if (holder) {
                (void)holder->Close();
            }
        }
    } closeOnReturn{promisc};

    // 5. Start.
    if (auto st = pktmon(dir, {"start", "--capture", "--comp", component, "--pkt-size", "0"},
                         "pktmon start");
        !st) {
        return st;
    }

    // 6. and 7. The capture time.
    write(out, capturingLine(duration));
    std::fflush(out);
    std::fflush(err);
    std::this_thread::sleep_for(captureTime(duration));

    // 8. Stop.
    if (auto st = pktmon(dir, {"stop"}, "pktmon stop"); !st) {
        return st;
    }

    // 9. Conversion.
    const std::string etlPath = (std::filesystem::path(dir) / std::string(kEtlFileName)).string();
    return etlToPcapng(dir, etlPath, component);
}

kv::Status etlToPcapng(const std::string& dir, const std::string& etlPath,
                       const std::string& captureCompID) {
    std::vector<std::string> args = {"etl2pcap", etlPath, "-o", std::string(kPcapngFileName)};
    if (!captureCompID.empty() && captureCompID != "nics") {
        args.push_back("--component-id");
        args.push_back(captureCompID);
    }
    return pktmon(dir, args, "pktmon etl2pcap");
}

kv::Result<std::string> pktmonOutboundComponentID() {
    auto ip = outboundIP();
    if (!ip) {
        return ip.error();
    }
    auto name = interfaceNameForIP(*ip);
    if (!name) {
        return name.error();
    }
    if (name->empty()) {
        return std::string();
    }
    return componentIDForInterfaceName(*name);
}

kv::Result<std::string> componentIDForInterfaceName(const std::string& ifName) {
    kv::platform::ToolRun r = runCaptureTool("", "pktmon", {"list"});
    if (!r.ok()) {
        return *r.failure;
    }
    const std::string output = toolOutput(r);
    if (output.empty()) {
        return std::string();
    }
    return componentIDFromPktmonList(output, ifName);
}

}  // namespace jackprobe
