#include "foundation/zWorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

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
