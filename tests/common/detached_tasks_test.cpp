/*
 * Checks how detached tasks are counted, awaited and ended. Each test starts tasks with
 * startDetachedTask, reads the number from runningDetachedTasks and uses waitForDetachedTasks with
 * a time limit as the point after which results may be looked at. The count is shared by the whole
 * process, so a test begins by waiting for it to reach zero.
 */
#include "common/detached_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
        // The tasks use the test's locals by reference, so the test has to wait for them before it
        // returns.
        ASSERT_TRUE(startDetachedTask([&] {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return go; });
            ++finished;
        }));
    }
    // No task can end while `go` is false, and nothing waits before this line, so a task has to be
    // counted by the time startDetachedTask returns.
    EXPECT_EQ(runningDetachedTasks(), kTasks);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitForDetachedTasks(50ms)) << "the tasks still wait";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    {
        // Set under the mutex: a task between its check of `go` and its sleep would otherwise miss
        // the notification.
        std::lock_guard lock(mu);
        go = true;
    }
    cv.notify_all();
    EXPECT_TRUE(waitForDetachedTasks(10s));
    EXPECT_EQ(finished.load(), kTasks);
    EXPECT_EQ(runningDetachedTasks(), 0);
}

// A task that throws ends alone: the handler gets what it threw, the count goes back to
// zero and the process (this test) goes on.
TEST(DetachedTasksTest, AnExceptionEndsTheTaskAndReachesTheHandler) {
    ASSERT_TRUE(waitForDetachedTasks(10s));
    std::mutex mu;
    std::vector<std::string> reported;
    setDetachedTaskFailureHandler([&](std::string_view what) {
        std::lock_guard lock(mu);
        reported.emplace_back(what);
    });
    const struct {
        const char* name;
        std::function<void()> task;
        const char* expected;
    } cases[] = {
        {"standard_exception", [] { throw std::runtime_error("lookup failed"); }, "lookup failed"},
        {"other_type", [] { throw 42; }, "unknown exception"},
        {"no_exception", [] {}, nullptr},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mu);
            reported.clear();
        }
        ASSERT_TRUE(startDetachedTask(c.task)) << c.name;
        // The handler has to be done before the count reaches zero, or `reported` could be read
        // too early.
        ASSERT_TRUE(waitForDetachedTasks(10s)) << c.name;
        EXPECT_EQ(runningDetachedTasks(), 0) << c.name;
        std::lock_guard lock(mu);
        if (c.expected == nullptr) {
            EXPECT_TRUE(reported.empty()) << c.name;
        } else {
            EXPECT_EQ(reported, std::vector<std::string>{c.expected}) << c.name;
        }
    }

    // Without a handler a failing task still ends alone.
    setDetachedTaskFailureHandler(nullptr);
    ASSERT_TRUE(startDetachedTask([] { throw std::logic_error("unheard"); }));
    EXPECT_TRUE(waitForDetachedTasks(10s));
    EXPECT_EQ(runningDetachedTasks(), 0);
}

}  // namespace
}  // namespace kv
