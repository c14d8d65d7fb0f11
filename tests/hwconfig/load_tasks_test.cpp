/*
 * Checks that load tasks are counted while they run and that waiting for them ends at its time
 * limit. The test holds its tasks on a condition variable, lets one wait run out, then releases
 * them.
 */
#include "hwconfig/load_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kv::hwconfig {
namespace {

using namespace std::chrono_literals;

TEST(LoadTasksTest, CountedWhileRunningAndAwaitedWithATimeLimit) {
    // Starts from zero, since the exact count below includes any task still running.
    ASSERT_TRUE(waitForLoadTasks(10s));
    std::mutex mu;
    std::condition_variable cv;
    bool go = false;
    std::atomic<int> finished = 0;
    constexpr int kLoads = 5;
    for (int i = 0; i < kLoads; ++i) {
        // The tasks use the test's locals by reference, so they must end before it returns.
        ASSERT_TRUE(startLoadTask([&] {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return go; });
            ++finished;
        }));
    }
    EXPECT_EQ(runningLoadTasks(), kLoads);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitForLoadTasks(50ms)) << "the loads still wait";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    {
        std::lock_guard lock(mu);
        go = true;
    }
    cv.notify_all();
    EXPECT_TRUE(waitForLoadTasks(10s));
    EXPECT_EQ(finished.load(), kLoads);
    EXPECT_EQ(runningLoadTasks(), 0);
}

}  // namespace
}  // namespace kv::hwconfig
