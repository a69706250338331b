// Each watch or timer is a small reference-counted object that the host calls. The host may hold
// it past Stop and a callback may stop its own handle (or all of them), so an object keeps itself
// alive for the length of its own call and ignores calls once stopped.

#include "Platform/LinuxEditorRunLoop.h"

#include <atomic>

#include "pluginterfaces/gui/iplugview.h"

using Steinberg::FUnknown;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::TUID;
using Steinberg::uint32;
using Steinberg::Linux::FileDescriptor;
using Steinberg::Linux::IEventHandler;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

namespace iplug {
namespace platform {

class LinuxEditorRunLoop::Handler : public IEventHandler, public ITimerHandler {
public:
    explicit Handler(std::function<void()> callback) : mCallback(std::move(callback)) {}
    virtual ~Handler() = default;

    // Unregisters from the host; the host drops its reference there or soon after.
    virtual void Unregister(IRunLoop& loop) = 0;

    void Deactivate() { mActive = false; }

    void PLUGIN_API onFDIsSet(FileDescriptor) override { Call(); }
    void PLUGIN_API onTimer() override { Call(); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, IEventHandler::iid)) {
            *obj = static_cast<IEventHandler*>(this);
        } else if (Steinberg::FUnknownPrivate::iidEqual(iid, ITimerHandler::iid)) {
            *obj = static_cast<ITimerHandler*>(this);
        } else {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++mReferences; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --mReferences;
        if (left == 0) delete this;
        return left;
    }

private:
    void Call() {
        if (!mActive) return;
        addRef();  // the callback may stop this handle and drop every other reference
        mCallback();
        release();
    }

    std::function<void()> mCallback;
    bool mActive = true;
    std::atomic<uint32> mReferences{1};
};

namespace {

class WatchHandler final : public LinuxEditorRunLoop::Handler {
public:
    using Handler::Handler;
    void Unregister(IRunLoop& loop) override { loop.unregisterEventHandler(this); }
};

class TimerHandler final : public LinuxEditorRunLoop::Handler {
public:
    using Handler::Handler;
    void Unregister(IRunLoop& loop) override { loop.unregisterTimer(this); }
};

}  // namespace

std::unique_ptr<LinuxEditorRunLoop> LinuxEditorRunLoop::FromContext(FUnknown* context) {
    if (!context) return nullptr;
    IRunLoop* hostLoop = nullptr;
    if (context->queryInterface(IRunLoop::iid, reinterpret_cast<void**>(&hostLoop)) != kResultOk || !hostLoop)
        return nullptr;
    auto loop = std::make_unique<LinuxEditorRunLoop>(hostLoop);
    hostLoop->release();  // the constructor took a reference of its own
    return loop;
}

LinuxEditorRunLoop::LinuxEditorRunLoop(IRunLoop* hostLoop) : mHostLoop(hostLoop) { mHostLoop->addRef(); }

LinuxEditorRunLoop::~LinuxEditorRunLoop() {
    while (!mHandlers.empty()) Stop(mHandlers.begin()->first);
    mHostLoop->release();
}

EditorRunLoop::Handle LinuxEditorRunLoop::WatchFileDescriptor(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return 0;
    auto* handler = new WatchHandler(std::move(onReadable));
    if (mHostLoop->registerEventHandler(handler, fd) != kResultOk) {
        handler->release();
        return 0;
    }
    return Add(handler);
}

EditorRunLoop::Handle LinuxEditorRunLoop::StartTimer(int intervalMs, std::function<void()> onTick) {
    if (intervalMs <= 0 || !onTick) return 0;
    auto* handler = new TimerHandler(std::move(onTick));
    if (mHostLoop->registerTimer(handler, static_cast<Steinberg::Linux::TimerInterval>(intervalMs)) != kResultOk) {
        handler->release();
        return 0;
    }
    return Add(handler);
}

EditorRunLoop::Handle LinuxEditorRunLoop::Add(Handler* handler) {
    const Handle handle = mNextHandle++;
    mHandlers[handle] = handler;
    return handle;
}

void LinuxEditorRunLoop::Stop(Handle handle) {
    const auto found = mHandlers.find(handle);
    if (found == mHandlers.end()) return;
    Handler* handler = found->second;
    mHandlers.erase(found);
    handler->Deactivate();
    handler->Unregister(*mHostLoop);
    handler->release();
}

}  // namespace platform
}  // namespace iplug
