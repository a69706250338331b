#pragma once
// The drawing context on Linux: the editor is an X11 child window of the host's window, on a
// display connection of its own that the host's run loop watches, drawn by a frame timer on the
// same loop into a back buffer. Menus, text fields and message boxes are windows of the same
// connection with local loops that keep the editor painting. Whatever such a loop runs may close
// and delete the editor (a host closing the view from a callback): every loop holds the editor's
// life token and touches nothing of it once the token has expired.

#include <chrono>

#include "IGraphics.h"
#include "Platforms/DoubleClickDetector.h"
#include "Platforms/ModalPump.h"
#include "Platforms/XBackBuffer.h"
#include "Platforms/XConnection.h"
#include "Platforms/XEventSink.h"

namespace iplug {
namespace igraphics {

class IGraphicsLinux : public IGraphics, public ModalPump, public XModalHost {
public:
    IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
    ~IGraphicsLinux() override;

    void* OpenWindow(void* pParent) override;
    void CloseWindow() override;
    bool WindowIsOpen() const override { return mWindow != 0; }
    void PlatformResize() override;
    void SetMouseCursor(ECursor cursor) override;
    void HideMouseCursor(bool hide) override;
    int ShowMessageBox(const char* title, const char* text, EMsgBoxType type) override;
    void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extension) override;
    bool OpenURL(const char* url) override;

    // ModalPump
    int EventFd() const override { return mConnection.Fd(); }
    int MsUntilNextFrame() const override;
    void Service() override;
    std::weak_ptr<const void> GetLifeToken() const override { return IGraphics::GetLifeToken(); }

    // XModalHost
    Display* GetDisplay() const override { return mConnection.Get(); }
    std::shared_ptr<const void> HoldDisplay() const override { return mConnection.Hold(); }
    Window GetEditorWindow() const override { return mWindow; }
    Window GetHostTopLevel() override;
    float GetScreenScale() const override { return IGraphics::GetScreenScale(); }
    bool RunModal(XEventSink& sink, const std::function<bool()>& finished) override;

protected:
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& anchor) override;
    void CreatePlatformTextEntry(IControl& caller, const IText& style, const IRECT& bounds, const char* initial,
                                 int maxLength) override;

private:
    using Clock = std::chrono::steady_clock;

    bool CreateWindow(Window parent);
    bool StartWatching();
    void StopWatching();
    void FreeWindowResources();
    // The window went away under us (the host destroyed its parent, or the server is gone).
    void OnWindowLost();

    void OnReadable();
    void OnFrame();
    void ProcessEvents();
    void Dispatch(XEvent& event);
    void OnButton(const XButtonEvent& event, bool press);
    void OnMotion(XMotionEvent& event);
    void OnKey(XKeyEvent& event, bool press);
    void Paint();

    float ToDesign(int pixels) const { return static_cast<float>(pixels) / GetTotalScale(); }
    Cursor CursorFor(ECursor cursor);
    Cursor BlankCursor();
    void ApplyCursor();

    XConnection mConnection;
    Window mWindow = 0;
    Window mParent = 0;
    Window mHostTopLevel = 0;
    Visual* mVisual = nullptr;
    int mDepth = 0;
    XBackBuffer mBackBuffer;

    int mWatch = 0;
    int mTimer = 0;
    Clock::time_point mNextFrame;

    DoubleClickDetector mDoubleClick;
    float mLastX = 0.f;
    float mLastY = 0.f;

    Cursor mCursors[3] = {0, 0, 0};
    Cursor mBlankCursor = 0;
    ECursor mCursor = ECursor::ARROW;
    bool mCursorHidden = false;

    XEventSink* mModalSink = nullptr;
    bool mInFileDialog = false;
};

}  // namespace igraphics
}  // namespace iplug
