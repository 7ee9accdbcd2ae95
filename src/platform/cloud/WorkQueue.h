#pragma once
// One worker thread running posted tasks in order, so a backend's requests keep the order in
// which the main thread made them (a write, then a query, sees the write).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace arbook {

class WorkQueue {
public:
    explicit WorkQueue(bool drainOnShutdown);
    // Pending tasks run first when draining, else they are dropped (cancelling their futures).
    // Joins the worker, unless called from a task on that worker: a task may hold the last
    // reference to the queue's owner, so the worker then finishes on its own.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void Post(std::function<void()> task);
    // Blocks until every task posted so far has run (not from a task: it would wait for itself).
    void WaitIdle();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        std::condition_variable idle;
        bool stopping = false;
        bool drain = true;
        bool running = false;
    };
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace arbook
