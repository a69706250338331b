/*
 * Maps an X keysym and modifier state to the virtual key, character and modifier bits that a view
 * gets in onKeyDown and onKeyUp. Number-pad digits and F1 to F12 are offsets from the first key of
 * their run, other named keys come from a table searched in order, and the character comes from
 * the keysym's Latin-1 or Unicode value.
 */
#include "host/xkeys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace rzhost {

namespace {

using Steinberg::char16;
using Steinberg::int16;

// The SDK's virtual keys (its keycodes header is not in the packaged subset).
enum HostKey : int16 {
    kBack = 1,
    kTab,
    kClear,
    kReturn,
    kPause,
    kEscape,
    kSpace,
    kNext,
    kEnd,
    kHome,
    kLeft,
    kUp,
    kRight,
    kDown,
    kPageUp,
    kPageDown,
    kSelect,
    kPrint,
    kEnter,
    kSnapshot,
    kInsert,
    kDelete,
    kHelp,
    kNumPad0,
    // The explicit values leave ten codes for the number-pad digits after kNumPad0 (24), so
    // kMultiply is 34.
    kMultiply = kNumPad0 + 10,
    kAdd,
    kSeparator,
    kSubtract,
    kDecimal,
    kDivide,
    kF1,
    // Twelve codes follow kF1 (40) for F1 to F12, so kNumLock is 52.
    kNumLock = kF1 + 12,
    kScroll,
    kShift,
    kControl,
    kAlt,
    kEquals,
};

// The SDK's modifier bits; on Linux the control key plays the command key's part.
constexpr int16 kShiftBit = 1 << 0;
constexpr int16 kAlternateBit = 1 << 1;
constexpr int16 kCommandBit = 1 << 2;

struct NamedKey {
    unsigned long keysym;
    int16 key;
};

constexpr NamedKey kNamedKeys[] = {
    {XK_BackSpace, kBack},
    {XK_Tab, kTab},
    {XK_Clear, kClear},
    {XK_Return, kReturn},
    {XK_Pause, kPause},
    {XK_Escape, kEscape},
    {XK_space, kSpace},
    {XK_End, kEnd},
    {XK_Home, kHome},
    {XK_Left, kLeft},
    {XK_Up, kUp},
    {XK_Right, kRight},
    {XK_Down, kDown},
    {XK_Page_Up, kPageUp},
    {XK_Page_Down, kPageDown},
    {XK_Select, kSelect},
    {XK_Print, kPrint},
    {XK_KP_Enter, kEnter},
    {XK_Insert, kInsert},
    {XK_Delete, kDelete},
    {XK_Help, kHelp},
    {XK_KP_Multiply, kMultiply},
    {XK_KP_Add, kAdd},
    {XK_KP_Separator, kSeparator},
    {XK_KP_Subtract, kSubtract},
    {XK_KP_Decimal, kDecimal},
    {XK_KP_Divide, kDivide},
    {XK_Num_Lock, kNumLock},
    {XK_Scroll_Lock, kScroll},
    {XK_Shift_L, kShift},
    {XK_Shift_R, kShift},
    {XK_Control_L, kControl},
    {XK_Control_R, kControl},
    {XK_Alt_L, kAlt},
    {XK_Alt_R, kAlt},
    {XK_equal, kEquals},
};

int16 virtualKeyOf(unsigned long keysym) {
    // XK_KP_3 becomes kNumPad0 + 3, and XK_F5 becomes kF1 + 4, that is 44.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int16>(kNumPad0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<int16>(kF1 + (keysym - XK_F1));
    for (const NamedKey& named : kNamedKeys)
        if (named.keysym == keysym) return named.key;
    // Keysyms with no virtual key, letters among them, give 0.
    return 0;
}

// Latin-1 keysyms are their own code points; newer ones carry the code point above 0x01000000.
char16 characterOf(unsigned long keysym) {
    constexpr unsigned long kUnicodeKeysyms = 0x01000000;
    // Printable ASCII and 0xA0 to 0xFF pass through unchanged: keysym 0x41 gives 0x41.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char16>(keysym);
    // Only code points up to 0xFFFF fit one char16: keysym 0x010020AC gives 0x20AC, and larger
    // ones end up as 0.
    if (keysym > kUnicodeKeysyms && keysym <= kUnicodeKeysyms + 0xFFFF)
        return static_cast<char16>(keysym - kUnicodeKeysyms);
    // Number-pad digits give their digit character as well as their virtual key.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<char16>('0' + (keysym - XK_KP_0));
    return 0;
}

}  // namespace

ViewKey translateXKey(unsigned long keysym, unsigned int state) {
    ViewKey key;
    key.virtualKey = virtualKeyOf(keysym);
    key.character = characterOf(keysym);
    if (state & ShiftMask) key.modifiers |= kShiftBit;
    if (state & Mod1Mask) key.modifiers |= kAlternateBit;
    // Mod1Mask maps to the alternate bit and ControlMask to the command bit.
    if (state & ControlMask) key.modifiers |= kCommandBit;
    return key;
}

}  // namespace rzhost
