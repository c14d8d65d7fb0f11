#pragma once
// The two facts the diagnostics panel needs while it is built — the identity and one
// default gateway look-up — begun on background threads as soon as the process starts,
// so that they run while the toolkit starts and the other cards are built. The panel
// then waits only for what is still missing.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "services/network_operations.h"

namespace kv::services {

class StartupFacts {
  public:
    // Starts both look-ups and returns at once.
    static std::shared_ptr<StartupFacts> begin(std::shared_ptr<NetworkOperations> ops);
    // Facts that are already known.
    static std::shared_ptr<StartupFacts> known(kv::sysinfo::IdentityInfo identity,
                                               Result<kv::IPAddress> gateway);

    // Each waits for its look-up to finish (or runs it here when no thread could be
    // started) and returns the fact.
    kv::sysinfo::IdentityInfo identity();
    Result<kv::IPAddress> gateway();

  private:
    std::shared_ptr<NetworkOperations> ops_;
    std::mutex mu_;
    std::condition_variable done_;
    bool identityPending_ = false;
    bool gatewayPending_ = false;
    std::optional<kv::sysinfo::IdentityInfo> identity_;
    std::optional<Result<kv::IPAddress>> gateway_;
};

}  // namespace kv::services
