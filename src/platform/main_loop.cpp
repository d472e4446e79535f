/*
 * A mutex-guarded list collects work until a drain swaps it out and runs it.
 */
#include "platform/main_loop.hpp"

namespace vb {

void MainLoopQueue::Post(std::function<void()> work) {
    // Calling an empty function in Drain would throw.
    if (!work) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

int MainLoopQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    // The lock is released by now, so handlers can post without deadlock.
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

size_t MainLoopQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void MainLoopQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace vb
