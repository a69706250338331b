#pragma once
// What a modal wait on the editor's thread keeps alive. While a menu, a box or a file dialog holds
// the host's main thread, the host's loop is not running, so the editor's own display connection
// and frame timer are serviced from inside the wait.

#include <memory>

namespace iplug {
namespace igraphics {

class ModalPump {
public:
    virtual ~ModalPump() = default;
    // The descriptor whose readability means events are waiting; -1 when there is none.
    virtual int EventFd() const = 0;
    // How long a wait may sleep before the next frame is due.
    virtual int MsUntilNextFrame() const = 0;
    // Handles whatever is waiting and draws a frame when one is due. The host may close the editor
    // meanwhile: a wait checks the pump's life token after each call.
    virtual void Service() = 0;
    // Expires when the pump is deleted.
    virtual std::weak_ptr<const void> GetLifeToken() const = 0;
};

}  // namespace igraphics
}  // namespace iplug
