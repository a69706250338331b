#pragma once
// The editor level: owns the drawing toolkit object while a window is open, the two functions
// that make the toolkit object and lay out its controls, and the paths between the editor and the
// parameters in both directions.

#include <atomic>
#include <functional>
#include <memory>

#include "IPlugEditorDelegate.h"
#include "IPlugQueue.h"
#include "IPlugStructs.h"

namespace iplug {
namespace platform {
class EditorRunLoop;
}

namespace igraphics {

class IGraphics;

class IGEditorDelegate : public IEditorDelegate {
public:
    using MakeGraphicsFunc = std::function<IGraphics*()>;
    using LayoutFunc = std::function<void(IGraphics*)>;

    // Room for every parameter changing a few times between two frames of the editor.
    static constexpr int kEditorParamQueueSize = 1024;

    explicit IGEditorDelegate(int nParams);
    ~IGEditorDelegate() override;

    // True once both editor functions are installed: only then is there an editor to show.
    bool HasEditor() const { return mMakeGraphicsFunc && mLayoutFunc; }
    IGraphics* GetUI() const { return mGraphics; }
    // True while an editor window is open.
    bool IsEditorOpen() const { return mGraphics != nullptr; }

    // Makes the editor (at the size and scale the last one had when it closed) and opens its window
    // as a child of the host's window, on the host's run loop. Answers the window, or nullptr with
    // nothing left open.
    void* OpenWindow(void* pParent, platform::EditorRunLoop* loop);
    // Remembers the editor's size and scale, closes its window and deletes it. Re-entry is ignored.
    void CloseWindow();

    // The display's own scale factor, kept for editors opened later. A factor that is not positive
    // and finite is refused.
    void SetScreenScale(float scale);
    float GetScreenScale() const { return mScreenScale; }

    // A key from the host for the open editor; true when the editor used it.
    bool EditorKeyPress(const IKeyPress& key, bool down);

    // True on the host's audio thread while it is processing; the binding knows.
    virtual bool OnAudioThread() const { return false; }

    // Moves the controls bound to the parameter: at once on the main thread, through a lock-free
    // queue from the audio thread (taken by the editor's next frame).
    void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
    // Hands the changes that arrived on the audio thread to the controls; main thread only.
    void DrainEditorParamQueue();

    // A user's edit in the editor: begin, one or more values, end. The binding sets the parameter,
    // tells the host and runs the parameter hook at once.
    virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
    virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) {
        (void)paramIdx;
        (void)normalizedValue;
    }
    virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
    // The host's own menu for a parameter at a point of the editor (design units); false when the
    // host offers none.
    virtual bool EditorContextMenu(int paramIdx, float x, float y) {
        (void)paramIdx;
        (void)x;
        (void)y;
        return false;
    }

    // The editor changed its window size (pixels); when the platform window must follow, the host
    // is asked to resize the view. Always true.
    bool EditorResizeFromUI(int width, int height, bool needsPlatformResize);
    // Asks the host for a view of this size when it differs, then keeps it as the editor size.
    bool EditorResize(int width, int height);

    // Called after an editor window opened and before it closes.
    virtual void OnUIOpen() {}
    virtual void OnUIClose() {}

    MakeGraphicsFunc mMakeGraphicsFunc;
    LayoutFunc mLayoutFunc;

protected:
    // Asks the host to resize the view; the binding implements it.
    virtual void ResizeHostView(int width, int height) {
        (void)width;
        (void)height;
    }

    IGraphics* mGraphics = nullptr;
    // Size and scale of the last editor that was closed; 0 until the first close.
    int mLastWidth = 0;
    int mLastHeight = 0;
    float mLastScale = 0.f;

private:
    struct ParamChange {
        int paramIdx = 0;
        double normalized = 0.0;
    };

    void DeleteEditor();

    float mScreenScale = 1.f;
    bool mClosing = false;
    // Written on the main thread, read on the audio thread: whether a change is worth queueing.
    std::atomic<bool> mEditorOpen{false};
    // Set when the queue was full: the next drain moves every control to its parameter instead.
    std::atomic<bool> mParamQueueOverflowed{false};
    IPlugQueue<ParamChange> mParamChangesForEditor{kEditorParamQueueSize};
};

}  // namespace igraphics
}  // namespace iplug
