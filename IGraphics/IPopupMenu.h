#pragma once
// The popup-menu model: items with text and flags, sub-menus owned by their item, and the index
// of the item the user chose. The platform shows it; controls build it and read the choice.

#include <memory>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

class IPopupMenu {
public:
    class Item {
    public:
        enum Flags { kNoFlags = 0, kDisabled = 1, kChecked = 4, kSeparator = 8 };

        Item(const char* text, int flags = kNoFlags, IPopupMenu* submenu = nullptr);

        const char* GetText() const { return mText.c_str(); }
        int GetFlags() const { return mFlags; }
        bool GetEnabled() const { return !(mFlags & kDisabled); }
        bool GetChecked() const { return (mFlags & kChecked) != 0; }
        bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
        IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }

        void SetText(const char* text) { mText = text ? text : ""; }
        void SetEnabled(bool enabled) { SetFlag(kDisabled, !enabled); }
        void SetChecked(bool checked) { SetFlag(kChecked, checked); }

    private:
        void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

        std::string mText;
        int mFlags;
        std::unique_ptr<IPopupMenu> mSubmenu;
    };

    static constexpr int kNoChoice = -1;

    IPopupMenu() = default;
    IPopupMenu(const IPopupMenu&) = delete;
    IPopupMenu& operator=(const IPopupMenu&) = delete;

    // Inserts at index; a negative index or one beyond the end appends. Returns the new item.
    Item* AddItem(const char* text, int index = -1, int flags = Item::kNoFlags);
    // The item takes ownership of the sub-menu.
    Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1);
    Item* AddSeparator(int index = -1);

    int NItems() const { return static_cast<int>(mItems.size()); }
    // nullptr outside 0..NItems()-1.
    Item* GetItem(int index) const;
    const char* GetItemText(int index) const;

    int GetChosenItemIdx() const { return mChosenItemIdx; }
    // Anything outside the items means no choice.
    void SetChosenItemIdx(int index);
    Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

    // Removes every item (sub-menus included) and the choice.
    void Clear();

private:
    Item* Insert(std::unique_ptr<Item> item, int index);

    std::vector<std::unique_ptr<Item>> mItems;
    int mChosenItemIdx = kNoChoice;
};

}  // namespace igraphics
}  // namespace iplug
