#pragma once

#include <QtGlobal>

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

// Work run on the program's worker threads, which stay between tasks: a new thread costs more
// than many a small task. A task must not wait for another task.

// Runs Work on a worker thread as soon as one is free.
void StartOnWorkerThread(std::function<void()> Work);
// How many parts work on Items is cut into to run side by side: one for each ItemsPerPart, no
// more than there are worker threads.
qsizetype WorkerParts(qsizetype Items, qsizetype ItemsPerPart);
// Runs Work(From, To) over the items 0 .. Items - 1 in WorkerParts(Items, ItemsPerPart) parts side
// by side, the first part on this thread, and returns when all are done; an exception of a part
// comes out here once every part has ended.
void RunInParts(qsizetype Items, qsizetype ItemsPerPart,
                const std::function<void(qsizetype From, qsizetype To)>& Work);

// The result of a task on a worker thread. As a result of std::async, it waits for its task when
// it goes, so the task may use what its maker keeps until then.
template <class R> class TWorkerResult
{
public:
    TWorkerResult() = default;
    explicit TWorkerResult(std::future<R> Future) : m_Future(std::move(Future)) {}
    TWorkerResult(TWorkerResult&&) noexcept = default;
    TWorkerResult& operator=(TWorkerResult&& Other) noexcept
    {
        Wait();
        m_Future = std::move(Other.m_Future);
        return *this;
    }
    ~TWorkerResult() { Wait(); }

    // The task's result, or its exception; once.
    R Get() { return m_Future.get(); }
    void Wait() const
    {
        if (m_Future.valid())
            m_Future.wait();
    }

private:
    std::future<R> m_Future;
};

template <class F> auto RunOnWorkerThread(F Work) -> TWorkerResult<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(Work));
    TWorkerResult<R> result(task->get_future());
    StartOnWorkerThread([task] { (*task)(); });
    return result;
}
