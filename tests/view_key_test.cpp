// Host key events as the editor's key presses: the host's character or virtual key becomes the
// key text, virtual keys become Windows key codes, and one host keeps every key but the space bar.

#include <gtest/gtest.h>

#include <string>

#include "IPlugVST3View.h"

namespace {

using Steinberg::char16;
using Steinberg::int16;

// One row: the host's character, virtual key code and modifier bits, and whether the host passes
// only the space bar. Then the expected outcome: accepted or not, the key code, the UTF-8 text,
// and the shift, command and alt flags.
struct KeyCase {
    const char* what;
    char16 key;
    int16 keyCode;
    int16 modifiers;
    bool spaceBarOnly;
    bool accepted;
    int vk;
    const char* text;
    bool shift, command, alt;
};

// From the rows: a letter takes its capital's code (a gives 65). A nonzero host character sets the
// text over the key's own, e.g. 'x' with key 128 gives text "x" but code 48. Characters beyond
// ASCII give empty text. From key 128 on, key k gives ASCII k − 80, e.g. 145 gives 'A'. Modifier
// bits 1, 2 and 4 set shift, alt and command; bit 8 sets none. A space-bar-only host refuses every
// key but 7.
constexpr KeyCase kKeyCases[] = {
    // what; host character, virtual key, modifiers, space-bar-only host; accepted, key code, text, S, C, A
    {"small letter takes its capital's code", u'a', 0, 0, false, true, 65, "a", false, false, false},
    {"capital letter", u'Z', 0, 0, false, true, 90, "Z", false, false, false},
    {"digit", u'5', 0, 0, false, true, 53, "5", false, false, false},
    {"punctuation has no code", u';', 0, 0, false, true, 0, ";", false, false, false},
    {"clear key, no character", 0, 3, 0, false, true, 12, "", false, false, false},
    {"back space", 0, 1, 0, false, true, 8, "", false, false, false},
    {"escape", 0, 6, 0, false, true, 27, "", false, false, false},
    {"space key gives its character", 0, 7, 0, false, true, 32, " ", false, false, false},
    {"next is page down", 0, 8, 0, false, true, 34, "", false, false, false},
    {"page up", 0, 15, 0, false, true, 33, "", false, false, false},
    {"enter", 0, 19, 0, false, true, 13, "", false, false, false},
    {"delete", 0, 22, 0, false, true, 46, "", false, false, false},
    {"arrow left", 0, 11, 0, false, true, 37, "", false, false, false},
    {"arrow down", 0, 14, 0, false, true, 40, "", false, false, false},
    {"keypad 0", 0, 24, 0, false, true, 96, "", false, false, false},
    {"keypad divide", 0, 39, 0, false, true, 111, "", false, false, false},
    {"F1", 0, 40, 0, false, true, 112, "", false, false, false},
    {"F12", 0, 51, 0, false, true, 123, "", false, false, false},
    {"num lock", 0, 52, 0, false, true, 144, "", false, false, false},
    {"alt key", 0, 56, 0, false, true, 18, "", false, false, false},
    {"equals key takes the code of its text", u'=', 57, 0, false, true, 0, "=", false, false, false},
    {"equals key with a letter", u'q', 57, 0, false, true, 81, "q", false, false, false},
    {"keys without a code", 0, 58, 0, false, true, 0, "", false, false, false},
    {"last key without a code", 0, 127, 0, false, true, 0, "", false, false, false},
    {"first ASCII key is the digit 0", 0, 128, 0, false, true, 48, "0", false, false, false},
    {"ASCII key 'A'", 0, 145, 0, false, true, 65, "A", false, false, false},
    {"ASCII key beyond one byte has no text", 0, 300, 0, false, true, 220, "", false, false, false},
    {"the character wins over the key's", u'x', 128, 0, false, true, 48, "x", false, false, false},
    {"a character beyond ASCII has no text", u'\u00e9', 0, 0, false, true, 0, "", false, false, false},
    {"euro sign has no text", u'\u20ac', 0, 0, false, true, 0, "", false, false, false},
    {"negative key has no code", 0, -3, 0, false, true, 0, "", false, false, false},
    {"shift", u'A', 0, 1, false, true, 65, "A", true, false, false},
    {"alternate", u'a', 0, 2, false, true, 65, "a", false, false, true},
    {"command", u'c', 0, 4, false, true, 67, "c", false, true, false},
    {"all three", u'c', 0, 7, false, true, 67, "c", true, true, true},
    {"the host's control bit is none of them", u'c', 0, 8, false, true, 67, "c", false, false, false},
    {"space-bar host: a letter is refused", u'a', 0, 0, true, false, 0, "", false, false, false},
    {"space-bar host: return is refused", 0, 4, 0, true, false, 0, "", false, false, false},
    {"space-bar host: space passes", 0, 7, 0, true, true, 32, " ", false, false, false},
    {"space-bar host: space with its character", u' ', 7, 1, true, true, 32, " ", true, false, false},
};

// Runs every row through TranslateVST3Key with a fresh press, naming the row on failure.
TEST(VST3KeyTranslation, FollowsTheTable) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        // The press starts as "?" with code -1, so a field the translator leaves unset fails the
        // checks below instead of matching by chance.
        iplug::IKeyPress press("?", -1);
        const bool accepted = iplug::TranslateVST3Key(c.key, c.keyCode, c.modifiers, c.spaceBarOnly, press);
        ASSERT_EQ(accepted, c.accepted);
        // The press of a refused key is not inspected.
        if (!accepted) continue;
        EXPECT_EQ(press.VK, c.vk);
        EXPECT_EQ(std::string(press.utf8), c.text);
        EXPECT_EQ(press.S, c.shift);
        EXPECT_EQ(press.C, c.command);
        EXPECT_EQ(press.A, c.alt);
    }
}

}  // namespace
