/*
 * Picks the worse reported level; std::max works because statusLevel numbers worse levels higher.
 */
#include "diagnostics_panel/panel_status.h"

#include <algorithm>

namespace kv::diagnostics_panel {

statusLevel PanelStatus::bannerLevel() const {
    if (!pingReported_ || !dnsReported_) {
        return statusUnknown;
    }
    return std::max(latestPingLevel_, latestDNSLevel_);
}

}  // namespace kv::diagnostics_panel
