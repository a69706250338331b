// The window host's X11 keys as the VST 3 view receives them, checked against the plug-in side's
// reading of the same events: a key typed into the host's window reaches the editor as the key
// the user pressed.

#include <gtest/gtest.h>
// After the test framework: X's headers name a constant None.
#include <X11/X.h>
#include <X11/keysym.h>

#include <string>

#include "IPlugVST3View.h"
#include "host/xkeys.h"

namespace {

TEST(HostXKeys, ReachTheEditorAsTheKeysTyped) {
    const struct {
        unsigned long keysym;
        unsigned int state;
        int vk;
        const char* text;
        bool shift, command, alt;
    } cases[] = {
        {XK_a, 0, 65, "a", false, false, false},          {XK_A, ShiftMask, 65, "A", true, false, false},
        {XK_7, 0, 55, "7", false, false, false},          {XK_space, 0, 32, " ", false, false, false},
        {XK_Return, 0, 13, "", false, false, false},      {XK_KP_Enter, 0, 13, "", false, false, false},
        {XK_BackSpace, 0, 8, "", false, false, false},    {XK_Tab, 0, 9, "", false, false, false},
        {XK_Escape, 0, 27, "", false, false, false},      {XK_Delete, 0, 46, "", false, false, false},
        {XK_Home, 0, 36, "", false, false, false},        {XK_End, 0, 35, "", false, false, false},
        {XK_Page_Up, 0, 33, "", false, false, false},     {XK_Page_Down, 0, 34, "", false, false, false},
        {XK_Left, 0, 37, "", false, false, false},        {XK_Down, 0, 40, "", false, false, false},
        {XK_F1, 0, 112, "", false, false, false},         {XK_F12, 0, 123, "", false, false, false},
        {XK_KP_3, 0, 99, "3", false, false, false},       {XK_KP_Divide, 0, 111, "", false, false, false},
        {XK_equal, 0, 0, "=", false, false, false},       {XK_Shift_L, ShiftMask, 16, "", true, false, false},
        {XK_c, ControlMask, 67, "c", false, true, false}, {XK_x, Mod1Mask, 88, "x", false, false, true},
        {XK_eacute, 0, 0, "", false, false, false},  // no one-byte text, no key code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keysym);
        const rzhost::ViewKey key = rzhost::translateXKey(c.keysym, c.state);
        iplug::IKeyPress press;
        ASSERT_TRUE(iplug::TranslateVST3Key(key.character, key.virtualKey, key.modifiers, false, press));
        EXPECT_EQ(press.VK, c.vk);
        EXPECT_EQ(std::string(press.utf8), c.text);
        EXPECT_EQ(press.S, c.shift);
        EXPECT_EQ(press.C, c.command);
        EXPECT_EQ(press.A, c.alt);
    }
}

}  // namespace
