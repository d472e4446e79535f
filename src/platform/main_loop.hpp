#pragma once
// The one door through which outside services reach the game. A service answers from
// wherever it runs (a network thread, a click on its own screen) by posting; the
// runtime runs what was posted at the start of each frame, on the main loop, in the
// order it was posted. Handlers may touch scene objects and the store, so nothing a
// service says is ever run anywhere else.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace vb {

class MainLoopQueue {
public:
    // From any thread.
    void Post(std::function<void()> work);
    // Runs everything posted before the call; what those handlers post waits for the
    // next drain, so a service that answers itself cannot keep one frame busy.
    // Returns how many ran.
    int Drain();
    size_t Pending() const;
    // Drops what is waiting (a host shutting down).
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace vb
