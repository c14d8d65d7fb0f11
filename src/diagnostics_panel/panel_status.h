#pragma once
// The banner's rule: grey ("collecting") until both the first ping cycle and the DNS
// check have been shown, then the worse of the latest ping level and the DNS level.

#include "diagnostics_panel/status_level.h"

namespace kv::diagnostics_panel {

class PanelStatus {
  public:
    void pingShown(statusLevel level) {
        latestPingLevel_ = level;
        pingReported_ = true;
    }
    void dnsShown(statusLevel level) {
        latestDNSLevel_ = level;
        dnsReported_ = true;
    }

    // The banner's level: statusUnknown until both have been shown.
    statusLevel bannerLevel() const;

  private:
    statusLevel latestPingLevel_ = statusRed;
    statusLevel latestDNSLevel_ = statusRed;
    bool pingReported_ = false;
    bool dnsReported_ = false;
};

}  // namespace kv::diagnostics_panel
