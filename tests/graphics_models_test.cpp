// The popup-menu model and the text-entry editing rules, driven without any window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IPlugStructs.h"
#include "IPopupMenu.h"
#include "ITextEntryModel.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace {

// Collects each item's text in order, and separators show up as empty strings in the lists
// compared with it.
std::vector<std::string> Texts(const IPopupMenu& menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < menu.NItems(); ++i) texts.push_back(menu.GetItemText(i));
    return texts;
}

// The inserts go like this: b; d past the end appends, giving b d; a at 0 gives a b d; c at 2
// gives a b c d; e at −1 appends; then the separator at 1 pushes b to index 2.
TEST(GraphicsPopupMenu, InsertionAtAnIndexAndBeyondTheEnd) {
    IPopupMenu menu;
    menu.AddItem("b");
    menu.AddItem("d", 5);  // beyond the end appends
    menu.AddItem("a", 0);
    menu.AddItem("c", 2);
    menu.AddItem("e", -1);
    menu.AddSeparator(1);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"a", "", "b", "c", "d", "e"}));
    EXPECT_TRUE(menu.GetItem(1)->GetIsSeparator());
    // An index past the last item, or a negative one, gives null, and GetItemText with a bad index
    // gives an empty string.
    EXPECT_EQ(menu.GetItem(6), nullptr);
    EXPECT_EQ(menu.GetItem(-1), nullptr);
    EXPECT_STREQ(menu.GetItemText(99), "");
}

TEST(GraphicsPopupMenu, FlagsReadAndChange) {
    IPopupMenu menu;
    struct Case {
        int flags;
        bool enabled, checked, separator;
    } const kCases[] = {
        {IPopupMenu::Item::kNoFlags, true, false, false},
        {IPopupMenu::Item::kDisabled, false, false, false},
        {IPopupMenu::Item::kChecked, true, true, false},
        {IPopupMenu::Item::kDisabled | IPopupMenu::Item::kChecked, false, true, false},
        {IPopupMenu::Item::kSeparator, true, false, true},
    };
    for (const Case& c : kCases) {
        const IPopupMenu::Item* item = menu.AddItem("x", -1, c.flags);
        EXPECT_EQ(item->GetFlags(), c.flags);
        EXPECT_EQ(item->GetEnabled(), c.enabled) << c.flags;
        EXPECT_EQ(item->GetChecked(), c.checked) << c.flags;
        EXPECT_EQ(item->GetIsSeparator(), c.separator) << c.flags;
    }
    // Item 3 was added as kDisabled | kChecked. Clearing the check leaves only kDisabled, and
    // enabling removes that bit, so the enabled state is kept as the absence of kDisabled.
    IPopupMenu::Item* item = menu.GetItem(3);
    item->SetChecked(false);
    EXPECT_EQ(item->GetFlags(), IPopupMenu::Item::kDisabled);
    item->SetEnabled(true);
    EXPECT_EQ(item->GetFlags(), IPopupMenu::Item::kNoFlags);
}

TEST(GraphicsPopupMenu, SubmenusBelongToTheirItemAndClearResetsTheChoice) {
    IPopupMenu menu;
    auto* sizes = new IPopupMenu;
    sizes->AddItem("50%");
    sizes->AddItem("100%");
    menu.AddItem("Copy");
    // The sub-menu made with new is handed to this item and is never deleted by the test itself.
    menu.AddItem("Window Size", sizes);
    EXPECT_EQ(menu.GetItem(1)->GetSubmenu(), sizes);
    EXPECT_EQ(menu.GetItem(0)->GetSubmenu(), nullptr);

    sizes->SetChosenItemIdx(1);
    EXPECT_EQ(sizes->GetChosenItemIdx(), 1);
    EXPECT_STREQ(sizes->GetChosenItem()->GetText(), "100%");
    // Index 2 is one past the two items, so the choice resets to kNoChoice instead of keeping an
    // invalid index.
    sizes->SetChosenItemIdx(2);  // no such item: no choice
    EXPECT_EQ(sizes->GetChosenItemIdx(), IPopupMenu::kNoChoice);

    menu.SetChosenItemIdx(0);
    menu.Clear();  // frees the sub-menu too (checked under the address sanitizer)
    EXPECT_EQ(menu.NItems(), 0);
    EXPECT_EQ(menu.GetChosenItemIdx(), IPopupMenu::kNoChoice);
    menu.AddItem("again");
    EXPECT_EQ(menu.NItems(), 1);
}

// Keys by name for the editing table.
IKeyPress Key(const char* name) {
    // A named key becomes a key press with empty text and that virtual key, and any other string
    // becomes typed text with key code 0.
    struct Named {
        const char* name;
        int vk;
    } const kKeys[] = {{"BS", ITextEntryModel::kBackspace}, {"DEL", ITextEntryModel::kDelete},
                       {"L", ITextEntryModel::kLeft},       {"R", ITextEntryModel::kRight},
                       {"HOME", ITextEntryModel::kHome},    {"END", ITextEntryModel::kEnd}};
    for (const Named& k : kKeys)
        if (std::string(name) == k.name) return IKeyPress("", k.vk);
    return IKeyPress(name, 0);
}

// Each model starts with all its text selected and the caret after it. The caret counts bytes, so
// three two-byte characters leave it at 6, and the repaired text, with its three-byte replacement,
// leaves it at 5. The length limit counts characters: "ab" with a limit of 3 takes only "c".
TEST(GraphicsTextEntry, EditingTable) {
    struct Case {
        const char* initial;
        int maxLength;
        std::vector<const char*> keys;
        const char* text;
        int caret;
    } const kCases[] = {
        {"Init", 10, {}, "Init", 4},
        {"Init", 10, {"P", "a", "d"}, "Pad", 3},  // all selected: typing replaces
        {"Init", 10, {"BS"}, "", 0},              // and Backspace clears
        {"Init", 10, {"END", "BS", "BS"}, "In", 2},
        {"Init", 10, {"HOME", "DEL", "X"}, "Xnit", 1},
        {"Init", 10, {"L", "X"}, "XInit", 1},  // Left ends the selection at the start
        {"Init", 10, {"R", "!"}, "Init!", 5},
        {"Init", 10, {"END", "L", "L", "-"}, "In-it", 3},
        {"ab", 3, {"END", "c", "d", "e"}, "abc", 3},  // limit in characters
        {"", 3, {"\xC3\xBC", "\xC3\xBC", "\xC3\xBC", "\xC3\xBC"}, "\xC3\xBC\xC3\xBC\xC3\xBC", 6},
        {"\xC3\xBC\xC3\x9F", 10, {"END", "BS"}, "\xC3\xBC", 2},  // Backspace takes a whole character
        {"\xC3\xBC\xC3\x9F", 10, {"HOME", "R", "DEL"}, "\xC3\xBC", 2},
        {"abc", 10, {"HOME", "BS", "L"}, "abc", 0},  // nothing before the start
        {"abc", 10, {"END", "DEL", "R"}, "abc", 3},  // nothing after the end
        {"long name", 4, {}, "long", 4},             // initial text cut to the limit
        {"x\xFFy", 0, {}, "x\xEF\xBF\xBDy", 5},      // made valid; 0 = no limit
        {"ab", 10, {"END", "\t", "\x7F"}, "ab", 2},  // control characters dropped
    };
    // A fresh model for each case, so no text or selection carries over between rows.
    for (const Case& c : kCases) {
        ITextEntryModel model(c.initial, c.maxLength);
        for (const char* key : c.keys) model.OnKey(Key(key));
        EXPECT_EQ(model.GetText(), c.text) << c.initial;
        EXPECT_EQ(model.GetCaret(), c.caret) << c.initial;
    }
}

TEST(GraphicsTextEntry, EnterCommitsEscapeCancelsAndPastedTextIsCut) {
    ITextEntryModel model("Init", 6);
    EXPECT_TRUE(model.AllSelected());
    // Return, Escape and the unhandled key code only report a result, and the text stays "Init".
    EXPECT_EQ(model.OnKey(IKeyPress("", ITextEntryModel::kReturn)), ITextEntryModel::EResult::Commit);
    EXPECT_EQ(model.OnKey(IKeyPress("", ITextEntryModel::kEscape)), ITextEntryModel::EResult::Cancel);
    EXPECT_EQ(model.OnKey(IKeyPress("", 112)), ITextEntryModel::EResult::Ignored);  // F1 types nothing
    EXPECT_EQ(model.GetText(), "Init");
    // The paste replaces the selected "Init", its newline is dropped and the rest is cut to six
    // characters: "a", "very" and a space. After that, nothing is selected.
    model.Insert("a\nvery long paste");
    EXPECT_EQ(model.GetText(), "avery ");
    EXPECT_FALSE(model.AllSelected());
}

}  // namespace
