#pragma once
// A popup menu on screen: one override-redirect window per open level (the menu and the
// sub-menus opened from it), drawn with Cairo, with the pointer and keyboard grabbed so that a
// click anywhere else dismisses it. Runs modally on the editor's connection.

#include <memory>
#include <vector>

#include "IPopupMenu.h"
#include "Platforms/PopupMenuLayout.h"
#include "Platforms/XBackBuffer.h"
#include "Platforms/XEventSink.h"

namespace iplug {
namespace igraphics {

class XPopupMenuWindow : public XEventSink {
public:
    XPopupMenuWindow(XModalHost& host, IPopupMenu& menu);
    ~XPopupMenuWindow() override;
    XPopupMenuWindow(const XPopupMenuWindow&) = delete;
    XPopupMenuWindow& operator=(const XPopupMenuWindow&) = delete;

    // Shows the menu at the anchor (design units of the editor at `scale`), or at the pointer
    // when there is none, and answers the menu holding the chosen item (its chosen index set), or
    // nullptr when the menu was dismissed.
    IPopupMenu* Run(const IRECT* anchor, float scale);

    bool HandleEvent(XEvent& event) override;

private:
    struct Level {
        IPopupMenu* menu;
        PopupMenuLayout layout;
        Window window = 0;
        XBackBuffer buffer;
        IRECT screenRect;  // where it is, in screen pixels
        int highlighted = -1;
        Level(IPopupMenu* m, float screenScale) : menu(m), layout(*m, screenScale) {}
    };

    void OpenLevel(IPopupMenu& menu, const IRECT& anchor, bool besideAnchor);
    void CloseLevelsAbove(size_t depth);
    void DrawLevel(Level& level);
    void Highlight(size_t depth, int index);
    // The deepest level whose window holds the screen point, or -1.
    int LevelAt(int rootX, int rootY) const;
    void OpenSubmenu(size_t depth);
    void Choose(size_t depth, int index);
    void Dismiss() { mFinished = true; }

    void OnMotion(int rootX, int rootY);
    void OnPress(int rootX, int rootY);
    void OnRelease(int rootX, int rootY);
    void OnKey(XKeyEvent& event);

    XModalHost& mHost;
    // Declared first, let go of last: the display outlives this window's own X resources.
    std::shared_ptr<const void> mDisplayHold;
    Display* mDisplay;
    IPopupMenu& mRoot;
    std::vector<std::unique_ptr<Level>> mLevels;
    float mScreenWidth = 0.f;
    float mScreenHeight = 0.f;
    // A release chooses only after a press in the menu or a drag into it, not the release of the
    // click that opened it.
    bool mArmed = false;
    int mOpenX = 0;
    int mOpenY = 0;
    bool mFinished = false;
    IPopupMenu* mResult = nullptr;
};

}  // namespace igraphics
}  // namespace iplug
