#include "XKeyTranslation.h"

#include <X11/XF86keysym.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace iplug {
namespace igraphics {
namespace {

struct KeysymCode {
    KeySym keysym;
    int virtualKey;
};

// Keys whose codes do not follow from their character.
constexpr KeysymCode kKeyCodes[] = {
    {XK_BackSpace, 8},    {XK_Tab, 9},           {XK_ISO_Left_Tab, 9},  {XK_Clear, 12},         {XK_Return, 13},
    {XK_KP_Enter, 13},    {XK_Shift_L, 16},      {XK_Shift_R, 16},      {XK_Control_L, 17},     {XK_Control_R, 17},
    {XK_Alt_L, 18},       {XK_Alt_R, 18},        {XK_Meta_L, 18},       {XK_Meta_R, 18},        {XK_Pause, 19},
    {XK_Caps_Lock, 20},   {XK_Escape, 27},       {XK_space, 32},        {XK_KP_Space, 32},      {XK_Page_Up, 33},
    {XK_KP_Page_Up, 33},  {XK_Page_Down, 34},    {XK_KP_Page_Down, 34}, {XK_End, 35},           {XK_KP_End, 35},
    {XK_Home, 36},        {XK_KP_Home, 36},      {XK_Left, 37},         {XK_KP_Left, 37},       {XK_Up, 38},
    {XK_KP_Up, 38},       {XK_Right, 39},        {XK_KP_Right, 39},     {XK_Down, 40},          {XK_KP_Down, 40},
    {XK_Select, 41},      {XK_Print, 42},        {XK_Execute, 43},      {XK_Insert, 45},        {XK_KP_Insert, 45},
    {XK_Delete, 46},      {XK_KP_Delete, 46},    {XK_Help, 47},         {XK_Super_L, 91},       {XK_Super_R, 92},
    {XK_Menu, 93},        {XK_KP_Multiply, 106}, {XK_KP_Add, 107},      {XK_KP_Separator, 108}, {XK_KP_Subtract, 109},
    {XK_KP_Decimal, 110}, {XK_KP_Divide, 111},   {XK_Num_Lock, 144},    {XK_Scroll_Lock, 145},  {XK_semicolon, 186},
    {XK_equal, 187},      {XK_comma, 188},       {XK_minus, 189},       {XK_period, 190},       {XK_slash, 191},
    {XK_grave, 192},      {XK_bracketleft, 219}, {XK_backslash, 220},   {XK_bracketright, 221}, {XK_apostrophe, 222},
};

void AppendUTF8(unsigned long codePoint, std::string& text) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

int VirtualKeyFromKeysym(KeySym keysym) {
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>('0' + (keysym - XK_0));
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(keysym);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int>(96 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<int>(112 + (keysym - XK_F1));
    for (const KeysymCode& code : kKeyCodes)
        if (code.keysym == keysym) return code.virtualKey;
    return 0;
}

// Every keysym that names a character (Latin-1, the older Cyrillic, Greek, Hebrew, Arabic, Thai,
// kana and Latin-2 to -9 sets, the Unicode keysyms, the keypad's digits and signs) maps to it
// through xkbcommon's table; keys that type no character, and control characters, give no text.
std::string UTF8FromKeysym(KeySym keysym) {
    const std::uint32_t codePoint = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    std::string text;
    const bool printable = codePoint >= 0x20 && codePoint != 0x7F && codePoint <= 0x10FFFF &&
                           !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (printable) AppendUTF8(codePoint, text);
    return text;
}

IKeyPress KeyPressFromXEvent(XKeyEvent& event) {
    // The code names the key, whatever the modifiers; the text is what the key types with them.
    // Keypad keys are the exception: Num Lock makes them digits, and their code follows.
    KeySym typed = NoSymbol;
    char ignored[8];
    XLookupString(&event, ignored, sizeof(ignored), &typed, nullptr);
    const KeySym unshifted = IsKeypadKey(typed) ? typed : XLookupKeysym(&event, 0);
    const bool control = (event.state & ControlMask) != 0;
    const std::string text = control ? std::string() : UTF8FromKeysym(typed);
    return IKeyPress(text.c_str(), VirtualKeyFromKeysym(unshifted), (event.state & ShiftMask) != 0, control,
                     (event.state & Mod1Mask) != 0);
}

}  // namespace igraphics
}  // namespace iplug
