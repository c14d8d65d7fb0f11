// The capture on Windows: the packet monitor ("pktmon") records the discovery frames of
// the outbound adapter (or of all adapters) while the adapter is held in promiscuous
// mode, and converts its trace to pcapng.

#include <filesystem>
#include <string_view>
#include <vector>

#include "jackprobe/capture.h"
#include "jackprobe/interface_names.h"
#include "jackprobe/interrupt.h"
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

kv::Status runCapture(const CaptureRequest& request, std::FILE* out, std::FILE* err) {
    return runPktmon(request, out, err);
}

std::string_view captureFailurePrefix() {
    return "pktmon failed: ";
}

std::string captureFailureHint(const kv::Error&) {
    // The packet monitor's own output says what it lacked.
    return {};
}

kv::Status runPktmon(const CaptureRequest& request, std::FILE* out, std::FILE* err) {
    const std::string& dir = request.dir;
    // A named adapter must be there before anything is changed.
    if (!request.interfaceName.empty()) {
        if (auto known = checkInterfaceName(request.interfaceName, interfaceNames()); !known) {
            return known;
        }
    }

    // 1. and 2. Filters for the four discovery addresses only. "pktmon filter remove"
    // takes no name or number: it removes every packet filter on the machine, also ones
    // another tool set (the packet monitor has no narrower removal). Without it the
    // filters of earlier runs would pile up to the monitor's limit of 32.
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

    // 3. The named adapter's component, or the outbound adapter's, or all adapters.
    std::string component = "nics";
    if (!request.interfaceName.empty()) {
        auto id = componentIDForInterfaceName(request.interfaceName);
        if (!id) {
            return id.error();
        }
        if (id->empty()) {
            return kv::Error("component ID not found for interface " + request.interfaceName);
        }
        write(err,
              "Capturing on interface " + request.interfaceName + " (component " + *id + ")...\n");
        component = *id;
    } else if (auto id = pktmonOutboundComponentID(); id && !id->empty()) {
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

    // 5. Start, unless an interrupt came already.
    if (interrupted()) {
        return interruptedError("capture not started");
    }
    if (auto st = pktmon(dir, {"start", "--capture", "--comp", component, "--pkt-size", "0"},
                         "pktmon start");
        !st) {
        return st;
    }

    // 6. and 7. The capture time ("-until-found" cannot end it early: the frames are
    // only seen in the trace after the capture), cut short by an interrupt.
    write(out, capturingLine(request.duration));
    std::fflush(out);
    std::fflush(err);
    const bool stopped = waitForInterrupt(captureTime(request.duration));

    // 8. Stop, also after an interrupt: the trace is system-wide and would run on.
    if (auto st = pktmon(dir, {"stop"}, "pktmon stop"); !st) {
        if (stopped) {
            return interruptedError("the packet monitor did not stop (" + st.error().text() +
                                    "); run \"pktmon stop\" as administrator");
        }
        return st;
    }
    if (stopped) {
        return interruptedError();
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
