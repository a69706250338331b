#include "IPlugVST3View.h"

#include <cstring>

#include "IGraphics.h"
#include "IPlugVST3.h"
#include "Platform/RunLoop.h"

using namespace Steinberg;

namespace iplug {
namespace {

// The host's virtual keys that need a rule of their own.
constexpr int16 kHostKeySpace = 7;
constexpr int16 kHostKeyEquals = 57;
constexpr int16 kHostFirstASCIIKey = 128;
// The host's ASCII keys start at 128 for the digit "0" (48).
constexpr int kHostASCIIKeyOffset = 80;

constexpr int kVKSpace = 32;

// Windows virtual-key codes of the host's named keys 1..56, in order: editing and navigation
// keys, the numeric keypad 0..9 and its operators, F1..F12, the lock keys and the modifiers.
constexpr int kVKOfHostKey[] = {
    8,   9,   12,  13,  19,  27,  32,  34,  35,  36,                                     // 1..10
    37,  38,  39,  40,  33,  34,  41,  42,  13,  44,  45,  46,  47,                      // 11..23
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,      // 24..39
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 144, 145, 16,  17,  18,  // 40..56
};
constexpr int16 kLastNamedHostKey = sizeof kVKOfHostKey / sizeof kVKOfHostKey[0];

// Shift, alternate and command, as the host reports them.
constexpr int16 kShiftBit = 1 << 0;
constexpr int16 kAlternateBit = 1 << 1;
constexpr int16 kCommandBit = 1 << 2;

// The character the event stands for: its own, or the one its virtual key names.
char32_t KeyCharacter(char16 key, int16 keyCode) {
    if (key != 0) return key;
    if (keyCode >= kHostFirstASCIIKey) return static_cast<char32_t>(keyCode - kHostASCIIKeyOffset);
    if (keyCode == kHostKeySpace) return U' ';
    return 0;
}

// Digits and capitals are their own key codes; small letters take their capital's.
int VKFromText(char first) {
    if ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z')) return first;
    if (first >= 'a' && first <= 'z') return first - 'a' + 'A';
    return 0;
}

int VKFromHostKey(int16 keyCode, char first) {
    if (keyCode == 0 || keyCode == kHostKeyEquals) return VKFromText(first);
    if (keyCode >= 1 && keyCode <= kLastNamedHostKey) return kVKOfHostKey[keyCode - 1];
    if (keyCode >= kHostFirstASCIIKey) return keyCode - kHostASCIIKeyOffset;
    return 0;
}

bool IsX11Window(FIDString type) { return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0; }

}  // namespace

bool TranslateVST3Key(char16 key, int16 keyCode, int16 modifiers, bool spaceBarOnly, IKeyPress& out) {
    const bool shift = modifiers & kShiftBit;
    const bool command = modifiers & kCommandBit;
    const bool alt = modifiers & kAlternateBit;
    if (spaceBarOnly) {
        if (keyCode != kHostKeySpace) return false;
        out = IKeyPress(" ", kVKSpace, shift, command, alt);
        return true;
    }
    // Only a character that is one byte in UTF-8 becomes the key's text.
    const char32_t character = KeyCharacter(key, keyCode);
    const char text[2] = {character < 0x80 ? static_cast<char>(character) : '\0', '\0'};
    out = IKeyPress(text, VKFromHostKey(keyCode, text[0]), shift, command, alt);
    return true;
}

IPlugVST3View::IPlugVST3View(IPlugVST3& plug) : mPlug(plug) { mPlug.addRef(); }

IPlugVST3View::~IPlugVST3View() {
    if (mRunLoop) CloseEditor();
    mPlug.release();
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type) {
    return IsX11Window(type) && mPlug.HasEditor() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type) {
    if (!IsX11Window(type) || !mPlug.HasEditor() || isAttached() || !parent) return kResultFalse;
    // Attached before the editor opens, so that a resize made while it lays out reaches the host.
    CPluginView::attached(parent, type);
    if (!plugFrame) return kResultOk;
    if (OpenEditor()) return kResultOk;
    CPluginView::removed();
    return kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::setFrame(IPlugFrame* frame) {
    CPluginView::setFrame(frame);
    if (frame && isAttached() && !mRunLoop) OpenEditor();
    return kResultOk;
}

bool IPlugVST3View::OpenEditor() {
    // The editor's window lives on the host's run loop; without one it could never draw.
    mRunLoop = platform::LinuxEditorRunLoop::FromContext(plugFrame);
    if (!mRunLoop || mPlug.IsEditorOpen()) {
        mRunLoop.reset();
        return false;
    }
    // A host that offers its run loop only through the view's frame drives the idle tick with it
    // from now on.
    if (!platform::HasHostRunLoop()) platform::AttachHostRunLoop(plugFrame);
    // Resizes made while the editor lays out already go through this view.
    mPlug.SetEditorView(this);
    if (mPlug.OpenWindow(systemWindow, mRunLoop.get())) return true;
    mPlug.SetEditorView(nullptr);
    mRunLoop.reset();
    return false;
}

tresult PLUGIN_API IPlugVST3View::removed() {
    // Only the editor this view opened; another view of the plug-in may hold the window.
    if (mRunLoop) CloseEditor();
    return CPluginView::removed();
}

void IPlugVST3View::CloseEditor() {
    mPlug.CloseWindow();
    mPlug.SetEditorView(nullptr);
    mRunLoop.reset();
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    if (!mPlug.HasEditor()) return kResultFalse;
    *size = ViewRect(0, 0, mPlug.GetEditorWidth(), mPlug.GetEditorHeight());
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize) {
    if (newSize) {
        rect = *newSize;
        mPlug.OnParentWindowResize(newSize->getWidth(), newSize->getHeight());
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::canResize() {
    return mPlug.HasEditor() && mPlug.GetHostResize() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(ViewRect* proposed) {
    if (!proposed) return kInvalidArgument;
    int width = proposed->getWidth();
    int height = proposed->getHeight();
    if (mPlug.ConstrainEditorResize(width, height)) {
        proposed->right = proposed->left + width;
        proposed->bottom = proposed->top + height;
    }
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    return ForwardKey(key, keyCode, modifiers, true);
}

tresult PLUGIN_API IPlugVST3View::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    return ForwardKey(key, keyCode, modifiers, false);
}

tresult IPlugVST3View::ForwardKey(char16 key, int16 keyCode, int16 modifiers, bool down) {
    IKeyPress press;
    if (!TranslateVST3Key(key, keyCode, modifiers, mPlug.GetHost() == kHostReaper, press)) return kResultFalse;
    return mPlug.EditorKeyPress(press, down) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
    mPlug.SetScreenScale(factor);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::writePNG(const char* path) {
    if (!path || !isAttached() || !mPlug.GetUI()) return kResultFalse;
    return mPlug.GetUI()->WritePNG(path) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
    if (FUnknownPrivate::iidEqual(iid, INLINE_UID_OF(IEditorSnapshot))) {
        addRef();
        *obj = static_cast<IEditorSnapshot*>(this);
        return kResultOk;
    }
    return CPluginView::queryInterface(iid, obj);
}

void IPlugVST3View::Resize(int width, int height) {
    if (!isAttached() || !plugFrame) return;
    ViewRect size(0, 0, width, height);
    plugFrame->resizeView(this, &size);
}

}  // namespace iplug
