/*
 * Keeps a menu's items in an owning vector, each item owning any sub-menu, so clearing or
 * destroying a menu frees the whole tree. Every add method goes through Insert, and the choice is
 * an index checked against the items.
 */
#include "IPopupMenu.h"

namespace iplug {
namespace igraphics {

IPopupMenu::Item::Item(const char* text, int flags, IPopupMenu* submenu)
    : mText(text ? text : ""), mFlags(flags), mSubmenu(submenu) {}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags) {
    return Insert(std::make_unique<Item>(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index) {
    return Insert(std::make_unique<Item>(text, Item::kNoFlags, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) {
    return Insert(std::make_unique<Item>("", Item::kSeparator), index);
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
    return index >= 0 && index < NItems() ? mItems[index].get() : nullptr;
}

const char* IPopupMenu::GetItemText(int index) const {
    const Item* item = GetItem(index);
    return item ? item->GetText() : "";
}

void IPopupMenu::SetChosenItemIdx(int index) { mChosenItemIdx = GetItem(index) ? index : kNoChoice; }

void IPopupMenu::Clear() {
    mItems.clear();
    mChosenItemIdx = kNoChoice;
}

// The pointer taken before the move stays valid because the item itself never moves; an index of
// NItems() or more appends.
IPopupMenu::Item* IPopupMenu::Insert(std::unique_ptr<Item> item, int index) {
    Item* added = item.get();
    if (index < 0 || index >= NItems())
        mItems.push_back(std::move(item));
    else
        mItems.insert(mItems.begin() + index, std::move(item));
    return added;
}

}  // namespace igraphics
}  // namespace iplug
