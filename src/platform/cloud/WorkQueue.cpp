/*
 * Runs posted tasks one at a time on a single thread. The queue and the worker share their state
 * through a shared_ptr, so a detached worker can outlive the queue object. Each pass of Run marks
 * itself idle, waits for a task or the stop flag, then runs the task without the lock, so tasks
 * may post more.
 */
#include "platform/cloud/WorkQueue.h"

#include <exception>

#include "platform/core/Log.h"

namespace arbook {

WorkQueue::WorkQueue(bool drainOnShutdown) : shared_(std::make_shared<Shared>()) {
    shared_->drain = drainOnShutdown;
    thread_ = std::thread(&WorkQueue::Run, shared_);
}

WorkQueue::~WorkQueue() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        // Swapped out so the tasks are destroyed without the lock, as their captures may run code
        // of their own.
        if (!shared_->drain) dropped.swap(shared_->tasks);
    }
    shared_->wake.notify_all();
    // A thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
    dropped.clear();
}

void WorkQueue::Post(std::function<void()> task) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->tasks.push_back(std::move(task));
    }
    shared_->wake.notify_one();
}

void WorkQueue::WaitIdle() {
    if (thread_.get_id() == std::this_thread::get_id()) return;
    std::unique_lock lock(shared_->mutex);
    shared_->idle.wait(lock, [&] { return shared_->tasks.empty() && !shared_->running; });
}

void WorkQueue::Run(std::shared_ptr<Shared> s) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(s->mutex);
            s->running = false;
            if (s->tasks.empty()) s->idle.notify_all();
            s->wake.wait(lock, [&] { return s->stopping || !s->tasks.empty(); });
            // Nothing queued after waking means stopping; tasks kept for draining still run first.
            if (s->tasks.empty()) return;
            task = std::move(s->tasks.front());
            s->tasks.pop_front();
            s->running = true;
        }
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("Cloud worker task failed: ") + e.what());
        }
        task = nullptr;  // released here, on the worker, before waiting again
    }
}

}  // namespace arbook
