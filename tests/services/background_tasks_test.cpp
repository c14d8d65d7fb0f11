/*
 * Checks that background tasks are limited per kind and outlive the object that started them, and
 * that the start-up look-ups do not hold up their caller. The tasks run on detached threads that
 * nobody can join, so the tests learn through waitForDetachedTasks that the work is over. Where a
 * task has to be caught in the middle, it waits on a shared future until the test sets the
 * promise. The wait for the tasks has to come before the end of a test, since several of them
 * write to its local variables by reference.
 */
#include "services/background_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/detached_tasks.h"
#include "fake_network.h"
#include "services/startup_facts.h"

namespace kv::services {
namespace {

using namespace std::chrono_literals;

// A detached task counts as finished a moment before its thread has exited. This program
// ends right after its last tasks, so its end waits for them and then lets their threads
// exit: a process that ends while a thread is still exiting can crash under Wine.
class LetTaskThreadsExit : public ::testing::Environment {
  public:
    void TearDown() override {
        EXPECT_TRUE(waitForDetachedTasks(5s));
        std::this_thread::sleep_for(200ms);
    }
};
// Runs during static initialisation, so the environment is registered before the tests start; the
// pointer exists to make that call happen. GoogleTest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const kLetTaskThreadsExit =
    ::testing::AddGlobalTestEnvironment(new LetTaskThreadsExit);

TEST(BackgroundTasksTest, AtMostTheLimitPerKindRunAndFinishedOnesFreeTheirPlace) {
    BackgroundTasks tasks(2);
    std::promise<void> gate;
    // A future can be waited on by one holder; the shared one is copied into each task, and a
    // single set_value lets them all go.
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> ran{0};
    auto blocked = [open, &ran] {
        open.wait();
        ++ran;
    };
    EXPECT_TRUE(tasks.start(TaskKind::Ping, blocked));
    EXPECT_TRUE(tasks.start(TaskKind::Ping, blocked));
    EXPECT_FALSE(tasks.start(TaskKind::Ping, blocked)) << "a third ping task waits for none";
    EXPECT_TRUE(tasks.start(TaskKind::Network, blocked)) << "other kinds are counted apart";
    EXPECT_EQ(tasks.running(TaskKind::Ping), 2);
    // The count covers the whole process and not just this object, hence at least 3 and not
    // exactly 3.
    EXPECT_GE(runningDetachedTasks(), 3);

    gate.set_value();
    ASSERT_TRUE(waitForDetachedTasks(5s));
    // Two ping tasks and one network task ran; the refused third ping was dropped, not queued for
    // later.
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(tasks.running(TaskKind::Ping), 0);
    EXPECT_TRUE(tasks.start(TaskKind::Ping, [] {}));
    EXPECT_TRUE(waitForDetachedTasks(5s));
}

TEST(BackgroundTasksTest, AFailedTaskFreesItsPlaceAndCountIsNoKind) {
    BackgroundTasks tasks(1);
    auto kept = std::make_shared<int>(1);
    // An exception that left a thread's function would end the process, so reaching the next line
    // already shows that it was caught.
    ASSERT_TRUE(tasks.start(TaskKind::Dns, [kept] { throw std::runtime_error("resolver gone"); }));
    ASSERT_TRUE(waitForDetachedTasks(5s));
    EXPECT_EQ(tasks.running(TaskKind::Dns), 0) << "the place of a failed task is free again";
    EXPECT_EQ(kept.use_count(), 1) << "the failed task let go of what it held";
    EXPECT_TRUE(tasks.start(TaskKind::Dns, [] {}));
    ASSERT_TRUE(waitForDetachedTasks(5s));

    bool ran = false;
    EXPECT_FALSE(tasks.start(TaskKind::Count, [&ran] { ran = true; }));
    EXPECT_EQ(tasks.running(TaskKind::Count), 0);
    EXPECT_FALSE(ran);
}

TEST(BackgroundTasksTest, TasksOutliveTheObjectThatStartedThem) {
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    auto kept = std::make_shared<int>(7);
    std::atomic<int> seen{0};
    {
        // The object is gone at the end of this block while its task still waits at the gate, so
        // the task's end must not touch it.
        BackgroundTasks tasks;
        ASSERT_TRUE(tasks.start(TaskKind::Dns, [open, kept, &seen] {
            open.wait();
            seen = *kept;
        }));
    }
    EXPECT_FALSE(waitForDetachedTasks(50ms)) << "the task is still waiting";
    gate.set_value();
    ASSERT_TRUE(waitForDetachedTasks(5s));
    EXPECT_EQ(seen.load(), 7);
    EXPECT_EQ(kept.use_count(), 1) << "the task let go of what it held";
}

TEST(StartupFactsTest, LookUpsRunWhileTheCallerGoesOn) {
    auto fake = std::make_shared<testing::FakeNetwork>(300ms);
    const auto started = std::chrono::steady_clock::now();
    auto facts = StartupFacts::begin(fake);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 200ms) << "begin does not wait";
    std::this_thread::sleep_for(200ms);  // the toolkit starting, the other cards built
    // The look-ups need about 300ms and 200 have passed, so this call waits for roughly the last
    // 100.
    EXPECT_EQ(facts->identity().LoggedInUser, "LAB\\alice");
    ASSERT_TRUE(facts->gateway().ok());
    EXPECT_EQ(facts->gateway()->toString(), "10.20.0.1");
    // Both look-ups ran side by side with the caller: far less than 200 + 300 + 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 650ms);
    // gateway() was read twice above but the network was asked once: the answer is kept.
    EXPECT_EQ(fake->calls("GetIdentityInfo"), 1);
    EXPECT_EQ(fake->calls("DefaultGatewayIP"), 1);
    EXPECT_TRUE(waitForDetachedTasks(5s));
}

// No network is passed in, and an error is as valid a known fact as an address.
TEST(StartupFactsTest, KnownFactsNeedNoOperations) {
    auto facts =
        StartupFacts::known({"x", false, "", false}, kv::Error("default gateway not found"));
    EXPECT_EQ(facts->identity().LoggedInUser, "x");
    EXPECT_FALSE(facts->gateway().ok());
}

}  // namespace
}  // namespace kv::services
