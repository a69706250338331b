#pragma once
// A periodic call on the main thread. Where the platform offers no run loop (offline rendering,
// tests) a timer exists but never fires.

#include <cstdint>
#include <functional>
#include <memory>

namespace iplug {

class Timer {
public:
    using ITimerFunction = std::function<void(Timer&)>;

    // Starts a timer that calls `function` every `intervalMs` milliseconds on the main thread.
    static std::unique_ptr<Timer> Create(ITimerFunction function, uint32_t intervalMs);

    virtual ~Timer() = default;
    // After Stop returns the function is not called again.
    virtual void Stop() = 0;
};

}  // namespace iplug
