#pragma once
// The editor's run loop on Linux: descriptor watches and timers registered with the host's
// Steinberg::Linux::IRunLoop, which an attached view takes from its frame.

#include <map>
#include <memory>

#include "Platform/EditorRunLoop.h"

namespace Steinberg {
class FUnknown;
namespace Linux {
class IRunLoop;
}
}  // namespace Steinberg

namespace iplug {
namespace platform {

class LinuxEditorRunLoop final : public EditorRunLoop {
public:
    // The run loop that `context` (usually the view's frame) offers, or null when it offers none.
    static std::unique_ptr<LinuxEditorRunLoop> FromContext(Steinberg::FUnknown* context);

    explicit LinuxEditorRunLoop(Steinberg::Linux::IRunLoop* hostLoop);
    // Unregisters every watch and timer still running.
    ~LinuxEditorRunLoop() override;
    LinuxEditorRunLoop(const LinuxEditorRunLoop&) = delete;
    LinuxEditorRunLoop& operator=(const LinuxEditorRunLoop&) = delete;

    Handle WatchFileDescriptor(int fd, std::function<void()> onReadable) override;
    Handle StartTimer(int intervalMs, std::function<void()> onTick) override;
    void Stop(Handle handle) override;

    int ActiveCount() const { return static_cast<int>(mHandlers.size()); }

    class Handler;

private:
    Handle Add(Handler* handler);

    Steinberg::Linux::IRunLoop* mHostLoop;
    std::map<Handle, Handler*> mHandlers;  // each holds one reference of ours
    Handle mNextHandle = 1;
};

}  // namespace platform
}  // namespace iplug
