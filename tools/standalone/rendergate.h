#pragma once
// Keeps the audio thread out of the renderer while the main side sets it up anew. The audio
// thread never waits: while the gate is shut it plays silence. The side that shuts the gate waits
// for a block already inside to finish.

#include <atomic>
#include <thread>

namespace rzstandalone {

class RenderGate {
public:
    // Audio thread: true when it may render now; it must call `leave` afterwards.
    bool enter() noexcept {
        inside.store(true);
        if (open.load()) return true;
        inside.store(false);
        return false;
    }
    void leave() noexcept { inside.store(false); }

    // Main side: from its return until `reopen`, no block is rendered.
    void shut() {
        open.store(false);
        while (inside.load()) std::this_thread::yield();
    }
    void reopen() { open.store(true); }

private:
    // Sequentially consistent on both sides: each side's store is seen before its own load.
    std::atomic<bool> open{false};
    std::atomic<bool> inside{false};
};

}  // namespace rzstandalone
