#include "foundation/zWorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Threads are started as the queue needs them, up to one per processor, and wait for more work
// until the program ends.
class TWorkerPool
{
public:
    static TWorkerPool& Instance()
    {
        static TWorkerPool pool;
        return pool;
    }

    void Start(std::function<void()> Work)
    {
        const std::lock_guard lock(m_Mutex);
        m_Queue.push_back(std::move(Work));
        if (m_Queue.size() > m_Idle && m_Threads.size() < m_Max)
            m_Threads.emplace_back([this] { Run(); });
        m_Wake.notify_one();
    }

    ~TWorkerPool()
    {
        {
            const std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

private:
    TWorkerPool() = default;

    void Run()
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
            if (m_Stop)
                return;
            ++m_Idle;
            m_Wake.wait(lock);
            --m_Idle;
        }
    }

    const size_t m_Max = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 16);
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Queue;
    std::vector<std::thread> m_Threads;
    size_t m_Idle = 0;
    bool m_Stop = false;
};

} // namespace

void StartOnWorkerThread(std::function<void()> Work)
{
    TWorkerPool::Instance().Start(std::move(Work));
}
