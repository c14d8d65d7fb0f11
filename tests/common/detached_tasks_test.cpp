#include "common/detached_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kv {
namespace {

using namespace std::chrono_literals;

TEST(DetachedTasksTest, CountedWhileRunningAndAwaitedWithATimeLimit) {
    ASSERT_TRUE(waitForDetachedTasks(10s));
    std::mutex mu;
    std::condition_variable cv;
    bool go = false;
    std::atomic<int> finished = 0;
    constexpr int kTasks = 5;
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_TRUE(startDetachedTask([&] {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return go; });
            ++finished;
        }));
    }
    EXPECT_EQ(runningDetachedTasks(), kTasks);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitForDetachedTasks(50ms)) << "the tasks still wait";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    {
        std::lock_guard lock(mu);
        go = true;
    }
    cv.notify_all();
    EXPECT_TRUE(waitForDetachedTasks(10s));
    EXPECT_EQ(finished.load(), kTasks);
    EXPECT_EQ(runningDetachedTasks(), 0);
}

}  // namespace
}  // namespace kv
