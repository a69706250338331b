#pragma once
// The host's main-thread loop as the editor sees it: the editor's window watches its display
// connection and draws on a timer, both served by whatever loop the host runs.

#include <functional>

namespace iplug {
namespace platform {

// The host's main-thread loop as the editor sees it: file-descriptor watches and periodic timers.
class EditorRunLoop {
public:
    using Handle = int;  // 0 = failed
    virtual ~EditorRunLoop() = default;
    virtual Handle WatchFileDescriptor(int fd, std::function<void()> onReadable) = 0;
    virtual Handle StartTimer(int intervalMs, std::function<void()> onTick) = 0;
    virtual void Stop(Handle handle) = 0;  // safe from inside the handle's own callback
};

}  // namespace platform
}  // namespace iplug
