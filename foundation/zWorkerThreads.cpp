#include "foundation/zWorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set on the pool's threads: work they cut into parts runs on them alone, as no task waits for another.
thread_local bool t_OnWorkerThread = false;

// One worker thread for each processor, no more than eight.
size_t WorkerThreadCount()
{
    static const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    return count;
}

// Threads are started as the queue needs them, up to WorkerThreadCount(), and wait for more work
// until the program ends. The pool is never destroyed: its threads may still hold Qt's data of
// their own when the program's statics go.
class TWorkerPool
{
public:
    static TWorkerPool& Instance()
    {
        static TWorkerPool* const pool = new TWorkerPool;
        return *pool;
    }

    void Start(std::function<void()> Work)
    {
        const std::lock_guard lock(m_Mutex);
        m_Queue.push_back(std::move(Work));
        if (m_Queue.size() > m_Idle && m_Threads < WorkerThreadCount()) {
            ++m_Threads;
            std::thread([this] { Run(); }).detach();
        }
        m_Wake.notify_one();
    }

private:
    TWorkerPool() = default;

    [[noreturn]] void Run()
    {
        t_OnWorkerThread = true;
        std::unique_lock lock(m_Mutex);
        for (;;) {
            if (!m_Queue.empty()) {
                std::function<void()> work = std::move(m_Queue.front());
                m_Queue.pop_front();
                lock.unlock();
                work();
                work = nullptr; // what the task holds goes before the next one is waited for
                lock.lock();
                continue;
            }
            ++m_Idle;
            m_Wake.wait(lock);
            --m_Idle;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Queue;
    size_t m_Threads = 0;
    size_t m_Idle = 0;
};

} // namespace

void StartOnWorkerThread(std::function<void()> Work)
{
    TWorkerPool::Instance().Start(std::move(Work));
}

qsizetype WorkerParts(qsizetype Items, qsizetype ItemsPerPart)
{
    return std::min(Items / ItemsPerPart, qsizetype(WorkerThreadCount()));
}

void RunInParts(qsizetype Items, qsizetype ItemsPerPart,
                const std::function<void(qsizetype From, qsizetype To)>& Work)
{
    const qsizetype parts = WorkerParts(Items, ItemsPerPart);
    if (parts < 2 || t_OnWorkerThread) {
        Work(0, Items);
        return;
    }
    std::vector<TWorkerResult<void>> others;
    others.reserve(size_t(parts - 1));
    for (qsizetype part = 1; part < parts; ++part)
        others.push_back(RunOnWorkerThread(
            [&Work, part, parts, Items] { Work(Items * part / parts, Items * (part + 1) / parts); }));
    Work(0, Items / parts);
    for (TWorkerResult<void>& other : others)
        other.Get();
}
