#pragma once
// The geometry of a popup menu and the movement through it, apart from any window: item
// rectangles, the item under a point, texts cut to the widest a menu may be, where a menu or
// sub-menu goes so that it stays on the screen, and which item the arrow keys reach.

#include <string>
#include <vector>

#include "IGraphicsStructs.h"
#include "IPopupMenu.h"
#include "Platforms/UIFont.h"

namespace iplug {
namespace igraphics {

class PopupMenuLayout {
public:
    // Sizes in pixels at a screen scale of 1.
    static constexpr float kItemHeight = 22.f;
    static constexpr float kSeparatorHeight = 9.f;
    static constexpr float kFontSize = 13.f;
    static constexpr float kBorder = 1.f;
    static constexpr float kCheckColumn = 22.f;  // left of the text, where check marks go
    static constexpr float kArrowColumn = 20.f;  // right of the text, where sub-menu arrows go
    static constexpr float kMinWidth = 120.f;
    static constexpr float kMaxTextWidth = 420.f;

    PopupMenuLayout(const IPopupMenu& menu, float screenScale);

    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    // Item rectangles in the menu window's pixels.
    const IRECT& ItemRect(int index) const { return mItemRects[index]; }
    // The item at a point of the menu window, or -1 (outside, on the border).
    int ItemAt(float x, float y) const;
    // The item's text as shown: cut with an ellipsis when wider than a menu may be.
    const std::string& DisplayText(int index) const { return mTexts[index]; }
    const UIFont& Font() const { return mFont; }
    float Scale() const { return mScale; }

    // Where a menu of this size goes on a screen: below the anchor (screen pixels), or above it
    // when there is no room below, shifted left to stay on the screen; a sub-menu goes beside its
    // item, to the right, or to the left when there is no room. Answers the top-left corner.
    static void Place(const IRECT& anchor, float width, float height, float screenWidth, float screenHeight,
                      bool besideAnchor, float& x, float& y);

    // The next item from `from` in `direction` (+1 down, -1 up) that can be highlighted (not a
    // separator, not disabled), wrapping around; -1 when the menu has none. From -1 the first
    // (or last) such item is found.
    static int NextSelectable(const IPopupMenu& menu, int from, int direction);
    static bool IsSelectable(const IPopupMenu& menu, int index);

private:
    float mScale;
    UIFont mFont;
    float mWidth = 0.f;
    float mHeight = 0.f;
    std::vector<IRECT> mItemRects;
    std::vector<std::string> mTexts;
};

}  // namespace igraphics
}  // namespace iplug
