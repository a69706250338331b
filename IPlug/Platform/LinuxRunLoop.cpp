// Timers on the host's Linux run loop (Steinberg::Linux::IRunLoop).

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "IPlugTimer.h"
#include "Platform/RunLoop.h"
#include "pluginterfaces/gui/iplugview.h"

using Steinberg::FIDString;
using Steinberg::FUnknown;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

namespace iplug {
namespace {

class RunLoopTimer;

// Everything here runs on the main thread; the lock only guards against a host that creates
// instances from another thread.
struct RunLoopState {
    // Held by every change to the list or the run loop, including timer construction and Stop.
    std::mutex lock;
    // Owns the reference that queryInterface returned; released on detach or when a new run loop
    // replaces it.
    IRunLoop* runLoop = nullptr;
    // Every live timer, registered or not, so a later attach can start those still waiting.
    std::vector<RunLoopTimer*> timers;
};

RunLoopState& State() {
    // Built on first call and shared by every instance in the process.
    static RunLoopState state;
    return state;
}

class RunLoopTimer final : public Timer, public ITimerHandler {
public:
    RunLoopTimer(ITimerFunction function, uint32_t intervalMs) : mFunction(std::move(function)), mInterval(intervalMs) {
        RunLoopState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.timers.push_back(this);
        // Without a run loop the timer is only listed and starts when one is attached.
        if (state.runLoop) Register(state.runLoop);
    }

    // Leaves the list and the run loop before the memory goes, so neither keeps a pointer to it.
    ~RunLoopTimer() override { Stop(); }

    void Stop() override {
        RunLoopState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // A second Stop, such as the destructor's after an explicit one, does nothing: Unregister
        // returns at once and remove finds no entry.
        Unregister();
        state.timers.erase(std::remove(state.timers.begin(), state.timers.end(), this), state.timers.end());
    }

    void Register(IRunLoop* runLoop) {
        // Already registered: a second registration is skipped.
        if (mRunLoop) return;
        // A failed registration leaves mRunLoop null, so the timer waits for the next attach.
        if (runLoop->registerTimer(this, mInterval) == Steinberg::kResultOk) mRunLoop = runLoop;
    }

    void Unregister() {
        if (!mRunLoop) return;
        mRunLoop->unregisterTimer(this);
        mRunLoop = nullptr;
    }

    void PLUGIN_API onTimer() override {
        // Calls arriving while unregistered are dropped.
        if (mRunLoop) mFunction(*this);
    }

    // The host holds the handler only while it is registered; the timer's owner deletes it.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, ITimerHandler::iid)) {
            addRef();
            *obj = static_cast<ITimerHandler*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mReferences; }
    // The count only goes up and down; nothing is deleted here, since the timer's owner deletes
    // it.
    uint32 PLUGIN_API release() override { return --mReferences; }

private:
    ITimerFunction mFunction;
    uint32_t mInterval;
    IRunLoop* mRunLoop = nullptr;
    // Starts at 1 for the owner.
    std::atomic<uint32> mReferences{1};
};

}  // namespace

std::unique_ptr<Timer> Timer::Create(ITimerFunction function, uint32_t intervalMs) {
    return std::make_unique<RunLoopTimer>(std::move(function), intervalMs);
}

namespace platform {

void AttachHostRunLoop(FUnknown* context) {
    if (!context) return;
    IRunLoop* runLoop = nullptr;
    if (context->queryInterface(IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) != Steinberg::kResultOk || !runLoop)
        return;
    RunLoopState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Timers leave the old run loop before its reference is released.
    if (state.runLoop) {
        for (RunLoopTimer* timer : state.timers) timer->Unregister();
        state.runLoop->release();
    }
    state.runLoop = runLoop;  // keeps the reference queryInterface gave us
    // Each listed timer, new or waiting, registers on the new run loop.
    for (RunLoopTimer* timer : state.timers) timer->Register(runLoop);
}

void DetachHostRunLoop() {
    RunLoopState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Timers are unregistered before the run loop is released, and stay listed for a later attach.
    for (RunLoopTimer* timer : state.timers) timer->Unregister();
    if (state.runLoop) state.runLoop->release();
    state.runLoop = nullptr;
}

bool HasHostRunLoop() {
    RunLoopState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.runLoop != nullptr;
}

}  // namespace platform
}  // namespace iplug
