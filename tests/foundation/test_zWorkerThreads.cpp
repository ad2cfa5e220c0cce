#include "foundation/zWorkerThreads.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Many tasks at once, more than there are threads: every one runs once and hands back its own
// result; a task's exception comes back to the one who asks for its result.
TEST(WorkerThreads, EveryTaskRunsOnceWithItsOwnResult)
{
    std::atomic<int> runs{0};
    std::vector<TWorkerResult<int>> results;
    for (int i = 0; i < 200; ++i)
        results.push_back(RunOnWorkerThread([i, &runs] {
            ++runs;
            return i * i;
        }));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(results[size_t(i)].Get(), i * i);
    EXPECT_EQ(runs.load(), 200);

    auto failing = RunOnWorkerThread([]() -> int { throw std::runtime_error("bad"); });
    EXPECT_THROW(failing.Get(), std::runtime_error);
}

// A result that goes, or is replaced, waits for its task first: the task may use what its maker
// keeps until then.
TEST(WorkerThreads, ResultWaitsForItsTaskWhenItGoes)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> done{false};
        {
            auto result = RunOnWorkerThread([&done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                done = true;
            });
        }
        EXPECT_TRUE(done.load());
        std::atomic<bool> first{false};
        auto result = RunOnWorkerThread([&first] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            first = true;
        });
        result = RunOnWorkerThread([] {});
        EXPECT_TRUE(first.load());
    }
}

} // namespace

namespace {

// Work cut into parts on a worker thread runs there alone: its parts waiting for other tasks
// could leave every thread waiting.
TEST(WorkerThreads, PartsOfATaskRunOnItsOwnThread)
{
    std::vector<TWorkerResult<bool>> results;
    for (int i = 0; i < 2; ++i)
        results.push_back(RunOnWorkerThread([] {
            const std::thread::id self = std::this_thread::get_id();
            std::atomic<bool> elsewhere{false};
            std::atomic<qsizetype> items{0};
            RunInParts(1000, 1, [&](qsizetype From, qsizetype To) {
                items += To - From;
                if (std::this_thread::get_id() != self)
                    elsewhere = true;
            });
            return !elsewhere && items == 1000;
        }));
    for (TWorkerResult<bool>& result : results)
        EXPECT_TRUE(result.Get());
}

} // namespace
