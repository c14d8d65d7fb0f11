/*
 * Runs two look-ups in the background and lets callers wait for each one separately. Each task
 * does its slow query without the mutex, then stores the result and wakes the waiters while
 * holding it. A fact's optional being filled is the sign that it is finished; the pending flag
 * only tells whether a task was started to fill it.
 */
#include "services/startup_facts.h"

#include "services/background_tasks.h"

namespace kv::services {

std::shared_ptr<StartupFacts> StartupFacts::begin(std::shared_ptr<NetworkOperations> ops) {
    auto facts = std::make_shared<StartupFacts>();
    facts->ops_ = std::move(ops);
    BackgroundTasks tasks(2);
    // The task holds its own shared pointer, so the object outlives the look-up even if the caller
    // drops it first.
    facts->identityPending_ = tasks.start(TaskKind::Startup, [facts] {
        kv::sysinfo::IdentityInfo identity = facts->ops_->GetIdentityInfo();
        std::lock_guard lock(facts->mu_);
        facts->identity_ = std::move(identity);
        facts->done_.notify_all();
    });
    facts->gatewayPending_ = tasks.start(TaskKind::Startup, [facts] {
        Result<kv::IPAddress> gateway = facts->ops_->DefaultGatewayIP();
        std::lock_guard lock(facts->mu_);
        facts->gateway_ = std::move(gateway);
        facts->done_.notify_all();
    });
    return facts;
}

// Leaves ops_ null, which works because both optionals are filled and the getters then never reach
// their fallback.
std::shared_ptr<StartupFacts> StartupFacts::known(kv::sysinfo::IdentityInfo identity,
                                                  Result<kv::IPAddress> gateway) {
    auto facts = std::make_shared<StartupFacts>();
    facts->identity_ = std::move(identity);
    facts->gateway_ = std::move(gateway);
    return facts;
}

kv::sysinfo::IdentityInfo StartupFacts::identity() {
    std::unique_lock lock(mu_);
    // No task will fill the value, so the query runs here, with the mutex released meanwhile. No
    // notify is needed: a caller taking this branch stores a value before it reaches the wait.
    if (!identity_ && !identityPending_) {
        lock.unlock();
        kv::sysinfo::IdentityInfo identity = ops_->GetIdentityInfo();
        lock.lock();
        identity_ = std::move(identity);
    }
    done_.wait(lock, [this] { return identity_.has_value(); });
    return *identity_;
}

Result<kv::IPAddress> StartupFacts::gateway() {
    std::unique_lock lock(mu_);
    if (!gateway_ && !gatewayPending_) {
        lock.unlock();
        Result<kv::IPAddress> gateway = ops_->DefaultGatewayIP();
        lock.lock();
        gateway_ = std::move(gateway);
    }
    // A failed look-up also ends the wait: the outer optional says that it finished, the Result
    // inside says whether it found a gateway.
    done_.wait(lock, [this] { return gateway_.has_value(); });
    return *gateway_;
}

}  // namespace kv::services
