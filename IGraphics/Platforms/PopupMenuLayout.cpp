/*
 * Builds a popup menu's geometry from an IPopupMenu at one screen scale. It fits each item's text,
 * derives the menu width from the widest text, and stacks the item rectangles top to bottom. The
 * static helpers need no layout: Place positions a menu on the screen, and NextSelectable and
 * IsSelectable drive keyboard movement over the menu's items.
 */
#include "PopupMenuLayout.h"

#include <algorithm>
#include <cmath>

#include "IUTF8.h"

namespace iplug {
namespace igraphics {

PopupMenuLayout::PopupMenuLayout(const IPopupMenu& menu, float screenScale)
    : mScale(screenScale > 0.f ? screenScale : 1.f), mFont(kFontSize * mScale) {
    float widest = 0.f;
    for (int i = 0; i < menu.NItems(); ++i) {
        const IPopupMenu::Item* item = menu.GetItem(i);
        // A separator gets an empty text, so mTexts keeps one entry per item, in item order.
        std::string text = item->GetIsSeparator() ? std::string() : MakeValidUTF8(item->GetText());
        // A menu item is one line: line breaks and tabs in a text show as blanks.
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
        mTexts.push_back(mFont.Fit(text, kMaxTextWidth * mScale));
        widest = std::max(widest, static_cast<float>(mFont.Measure(mTexts.back())));
    }
    // At scale 1, a widest text of 100 gives 100 + 22 + 20 + 2 = 144 pixels, which is above the
    // 120 minimum.
    mWidth = std::ceil(std::max(kMinWidth * mScale, widest + (kCheckColumn + kArrowColumn + 2 * kBorder) * mScale));
    float y = kBorder * mScale;
    for (int i = 0; i < menu.NItems(); ++i) {
        const float height = (menu.GetItem(i)->GetIsSeparator() ? kSeparatorHeight : kItemHeight) * mScale;
        // The rectangles stop one border short of each side, so a point on the border hits no
        // item.
        mItemRects.emplace_back(kBorder * mScale, y, mWidth - kBorder * mScale, y + height);
        y += height;
    }
    mHeight = std::ceil(y + kBorder * mScale);
}

int PopupMenuLayout::ItemAt(float x, float y) const {
    for (size_t i = 0; i < mItemRects.size(); ++i)
        if (mItemRects[i].Contains(x, y)) return static_cast<int>(i);
    return -1;
}

void PopupMenuLayout::Place(const IRECT& anchor, float width, float height, float screenWidth, float screenHeight,
                            bool besideAnchor, float& x, float& y) {
    if (besideAnchor) {
        x = anchor.R + width <= screenWidth ? anchor.R : anchor.L - width;
        y = anchor.T;
    } else {
        x = anchor.L;
        // A menu goes below the anchor when it fits there, or when it would not fit above either.
        // Otherwise it goes above.
        y = anchor.B + height <= screenHeight || anchor.T - height < 0.f ? anchor.B : anchor.T - height;
    }
    // Whatever the anchor, the whole menu stays on the screen (its top-left corner first when the
    // menu is larger than the screen).
    x = std::max(0.f, std::min(x, screenWidth - width));
    // The min is taken before the max, so when the menu is larger than the screen the max brings
    // it back to 0. Its top-left corner then stays on the screen.
    y = std::max(0.f, std::min(y, screenHeight - height));
}

bool PopupMenuLayout::IsSelectable(const IPopupMenu& menu, int index) {
    const IPopupMenu::Item* item = menu.GetItem(index);
    return item && !item->GetIsSeparator() && item->GetEnabled();
}

int PopupMenuLayout::NextSelectable(const IPopupMenu& menu, int from, int direction) {
    const int n = menu.NItems();
    if (n == 0) return -1;
    // From -1, the search starts just before the first item (going down) or just after the last
    // (going up).
    int index = from < 0 ? (direction > 0 ? -1 : n) : from;
    for (int step = 0; step < n; ++step) {
        // The double modulo keeps the index non-negative: with 5 items, stepping up from 0 gives
        // 4.
        index = ((index + direction) % n + n) % n;
        if (IsSelectable(menu, index)) return index;
    }
    return -1;
}

}  // namespace igraphics
}  // namespace iplug
