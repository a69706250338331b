#pragma once
// Guards the program records between the main thread (stores, file loads, host state) and the
// audio thread (program changes by MIDI). The main thread waits for it; the audio thread only
// tries it and, when the main thread holds it, puts its program change off to the next block.
// Recursive, so that one locked operation may call another.

#include <atomic>
#include <thread>

namespace iplug {

class ProgramLock {
public:
    void lock() noexcept {
        if (OwnedHere()) {
            ++mDepth;
            return;
        }
        while (!Acquire()) std::this_thread::yield();
        mDepth = 1;
    }

    bool try_lock() noexcept {
        if (OwnedHere()) {
            ++mDepth;
            return true;
        }
        if (!Acquire()) return false;
        mDepth = 1;
        return true;
    }

    void unlock() noexcept {
        if (--mDepth == 0) mOwner.store(std::thread::id(), std::memory_order_release);
    }

private:
    bool OwnedHere() const noexcept { return mOwner.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    bool Acquire() noexcept {
        std::thread::id none;
        return mOwner.compare_exchange_strong(none, std::this_thread::get_id(), std::memory_order_acquire);
    }

    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0;  // touched only by the owner
};

}  // namespace iplug
