/*
 * Fills the service bundle with this computer's implementations; recentLatency stays null here, so
 * a caller with ping history has to set it on the returned value.
 */
#include "services/support_services.h"

#include "services/mail_handler.h"

namespace kv::services {

SupportServices systemSupportServices(std::shared_ptr<NetworkOperations> network) {
    SupportServices services;
    services.deviceInfo = [] { return kv::sysinfo::GetDeviceInfo(); };
    services.network = network ? std::move(network) : systemNetworkOperations();
    services.startMailHandler = startMailHandler;
    services.mailHandlerUrlLimit = mailHandlerUrlLimit();
    return services;
}

}  // namespace kv::services
