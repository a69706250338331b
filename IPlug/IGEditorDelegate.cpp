#include "IGEditorDelegate.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug {
namespace igraphics {

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() { DeleteEditor(); }

void* IGEditorDelegate::OpenWindow(void* pParent, platform::EditorRunLoop* loop) {
    // One editor window per plug-in; a second view cannot open another.
    if (!HasEditor() || !loop || mGraphics || mClosing) return nullptr;
    mGraphics = mMakeGraphicsFunc();
    if (!mGraphics) return nullptr;
    if (mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
        mGraphics->Resize(mLastWidth, mLastHeight, mLastScale);
    mGraphics->SetScreenScale(mScreenScale);
    mGraphics->SetRunLoop(loop);

    // Changes queued for an earlier editor are stale: this one starts from the parameters.
    ParamChange stale;
    while (mParamChangesForEditor.Pop(stale)) {
    }
    mParamQueueOverflowed.store(false);
    mEditorOpen.store(true, std::memory_order_release);

    void* window = mGraphics->OpenWindow(pParent);
    if (!window) {
        DeleteEditor();
        return nullptr;
    }
    // The layout may have chosen another size than the host made room for.
    EditorResizeFromUI(mGraphics->WindowWidth(), mGraphics->WindowHeight(), true);
    OnUIOpen();
    return window;
}

void IGEditorDelegate::CloseWindow() {
    if (mClosing) return;
    mClosing = true;
    OnUIClose();
    if (mGraphics) {
        mLastWidth = mGraphics->Width();
        mLastHeight = mGraphics->Height();
        mLastScale = mGraphics->GetDrawScale();
    }
    DeleteEditor();
    mClosing = false;
}

void IGEditorDelegate::DeleteEditor() {
    mEditorOpen.store(false, std::memory_order_release);
    if (!mGraphics) return;
    if (mGraphics->WindowIsOpen()) mGraphics->CloseWindow();
    // Whatever runs while the editor is destroyed finds no editor.
    IGraphics* graphics = mGraphics;
    mGraphics = nullptr;
    delete graphics;
}

void IGEditorDelegate::SetScreenScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0.f) return;
    mScreenScale = std::min(scale, IGraphics::kMaxScreenScale);
    if (mGraphics) mGraphics->SetScreenScale(mScreenScale);
}

bool IGEditorDelegate::EditorKeyPress(const IKeyPress& key, bool down) {
    if (!mGraphics) return false;
    // A key from the host comes with no pointer position: it goes to the control under the mouse.
    constexpr float kNoPosition = -1.f;
    return down ? mGraphics->OnKeyDown(kNoPosition, kNoPosition, key)
                : mGraphics->OnKeyUp(kNoPosition, kNoPosition, key);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
    const IParam* param = GetParam(paramIdx);
    if (!param) return;
    const double normalizedValue = normalized ? value : param->ToNormalized(value);
    if (OnAudioThread()) {
        // No control is touched here: the editor's next frame takes the change.
        if (mEditorOpen.load(std::memory_order_acquire) && !mParamChangesForEditor.Push({paramIdx, normalizedValue}))
            mParamQueueOverflowed.store(true, std::memory_order_release);
        return;
    }
    if (mGraphics) mGraphics->SetControlValueFromDelegate(paramIdx, normalizedValue);
}

void IGEditorDelegate::DrainEditorParamQueue() {
    // A change that found the queue full is not lost: every control is moved to its parameter.
    const bool resync = mParamQueueOverflowed.exchange(false, std::memory_order_acq_rel);
    ParamChange change;
    while (mParamChangesForEditor.Pop(change))
        if (mGraphics && !resync) mGraphics->SetControlValueFromDelegate(change.paramIdx, change.normalized);
    if (resync && mGraphics)
        for (int i = 0; i < NParams(); ++i) mGraphics->SetControlValueFromDelegate(i, GetParam(i)->GetNormalized());
}

bool IGEditorDelegate::EditorResizeFromUI(int width, int height, bool needsPlatformResize) {
    if (needsPlatformResize) EditorResize(width, height);
    return true;
}

bool IGEditorDelegate::EditorResize(int width, int height) {
    if (!HasEditor() || width <= 0 || height <= 0) return true;
    const bool changed = width != GetEditorWidth() || height != GetEditorHeight();
    // Kept first, so that a host asking for the size while it resizes hears the new one.
    SetEditorSize(width, height);
    if (changed) ResizeHostView(width, height);
    return true;
}

}  // namespace igraphics
}  // namespace iplug
