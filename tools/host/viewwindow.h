#pragma once
// A plug-in's editor in a top-level X11 window of the host's own, as a DAW shows it: the window
// takes the view's size, the view gets a frame that resizes the window on request and offers the
// host's run loop, and keys typed into the window go to the view. Everything runs on the thread
// that pumps the run loop.

#include <string>

#include "host/runloop.h"
#include "host/status.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

typedef struct _XDisplay Display;

namespace rzhost {

class ViewWindow {
public:
    explicit ViewWindow(RunLoop& loop);
    // Closes the window if it is still open.
    ~ViewWindow();
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;

    // Connects to the X display ($DISPLAY), makes a window of the view's size titled `title`,
    // hands the view its frame and attaches it. A content scale above 0 is given to the view
    // before it is attached. On failure nothing stays open.
    Status open(Steinberg::IPlugView* view, const std::string& title, float contentScale = 0.f);
    // Removes the view, takes its frame back and destroys the window.
    void close();
    bool isOpen() const { return display != nullptr; }

    // Pumps the run loop until the user closes the window or `quit` is called.
    void run();
    void quit() { quitRequested = true; }
    // The window manager asked to close the window (the user clicked its close button).
    bool closeRequested() const { return quitRequested; }

    // Handles what the X server sent this host's connection so far.
    void handleEvents();

    Display* getDisplay() const { return display; }
    // The top-level window, which is also the view's parent.
    unsigned long getWindow() const { return window; }
    Steinberg::IPlugView* getView() const { return view; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Resize requests the view made through its frame and the host carried out.
    int getResizeCount() const { return resizeCount; }

private:
    class Frame;
    class DisplayWatch;

    Steinberg::tresult resizeView(Steinberg::IPlugView* requester, Steinberg::ViewRect* newSize);
    void setSize(int newWidth, int newHeight);
    void destroyWindow();

    RunLoop& runLoop;
    Display* display = nullptr;
    unsigned long window = 0;
    unsigned long deleteWindowAtom = 0;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    Steinberg::IPtr<Frame> frame;
    Steinberg::IPtr<DisplayWatch> displayWatch;
    int width = 0;
    int height = 0;
    int resizeCount = 0;
    bool quitRequested = false;
};

}  // namespace rzhost
