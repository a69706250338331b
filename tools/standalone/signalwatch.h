#pragma once
// Ctrl-C, SIGTERM and SIGHUP as something to read instead of a handler to run: the signals are
// blocked in this thread and every thread it starts afterwards (so none of them is interrupted),
// and arrive through a descriptor the main loop watches.

namespace rzstandalone {

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int descriptor() const { return fd; }
    // The signal that arrived, or 0 when none is waiting.
    int take();

private:
    int fd = -1;
};

}  // namespace rzstandalone
