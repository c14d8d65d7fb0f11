// The capture on Windows: the packet monitor ("pktmon") records the discovery frames of
// the outbound adapter (or of all adapters) while the adapter is held in promiscuous
// mode, and converts its trace to pcapng.

#include <filesystem>
#include <memory>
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

// The packet filters for the four discovery addresses only. "pktmon filter remove" takes
// no name or number: it removes every packet filter on the machine, also ones another
// tool set (the packet monitor has no narrower removal). Without it the filters of
// earlier runs would pile up to the monitor's limit of 32.
kv::Status setDiscoveryFilters(const std::string& dir) {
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
    return {};
}

// The component to capture on: the named adapter's, or the outbound adapter's, or all
// adapters ("nics").
kv::Result<std::string> captureComponent(const std::string& interfaceName, std::FILE* err) {
    if (!interfaceName.empty()) {
        auto id = componentIDForInterfaceName(interfaceName);
        if (!id) {
            return id.error();
        }
        if (id->empty()) {
            return kv::Error("component ID not found for interface " + interfaceName);
        }
        write(err, "Capturing on interface " + interfaceName + " (component " + *id + ")...\n");
        return *id;
    }
    if (auto id = pktmonOutboundComponentID(); id && !id->empty()) {
        write(err, "Capturing on outbound interface (component " + *id + ")...\n");
        return *id;
    }
    return std::string("nics");
}

// Promiscuous mode for the time the object lives; a warning when it cannot be had.
class PromiscuousMode {
  public:
    explicit PromiscuousMode(std::FILE* err) {
        if (auto p = enableNICPromiscMode(); p) {
            closer_ = std::move(*p);
            write(err, "NIC promiscuous mode enabled for CDP capture.\n");
        } else {
            write(err, "Warning: could not enable promiscuous mode: " + p.error().text() +
                           " (CDP capture may be unreliable)\n");
        }
    }
    PromiscuousMode(const PromiscuousMode&) = delete;
    PromiscuousMode& operator=(const PromiscuousMode&) = delete;
    ~PromiscuousMode() {
        if (closer_) {
            (void)closer_->Close();
        }
    }

  private:
    std::unique_ptr<Closer> closer_;
};

// Stops the trace, also after an interrupt (`stopped`): the trace is system-wide and
// would run on.
kv::Status stopTrace(const std::string& dir, bool stopped) {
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
    if (auto st = setDiscoveryFilters(dir); !st) {
        return st;
    }
    auto component = captureComponent(request.interfaceName, err);
    if (!component) {
        return component.error();
    }
    const PromiscuousMode promiscuous(err);

    if (interrupted()) {
        return interruptedError("capture not started");
    }
    if (auto st = pktmon(dir, {"start", "--capture", "--comp", *component, "--pkt-size", "0"},
                         "pktmon start");
        !st) {
        return st;
    }
    // The capture time ("-until-found" cannot end it early: the frames are only seen in
    // the trace after the capture), cut short by an interrupt.
    write(out, capturingLine(request.duration));
    std::fflush(out);
    std::fflush(err);
    const bool stopped = waitForInterrupt(captureTime(request.duration));
    if (auto st = stopTrace(dir, stopped); !st) {
        return st;
    }

    const std::string etlPath = (std::filesystem::path(dir) / std::string(kEtlFileName)).string();
    return etlToPcapng(dir, etlPath, *component);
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
