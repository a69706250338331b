/*
 * Implements the base control's state: its value, dirtiness, hidden, disabled and hover flags,
 * with empty defaults for most event callbacks. Each change that alters the drawing goes through
 * SetDirty. Only SetDirty(true) on an attached, bound control reaches the context's
 * SendControlValueFromUI, and that is what separates the user's edits from updates coming from the
 * delegate.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IGEditorDelegate.h"
#include "IGraphics.h"

namespace iplug {
namespace igraphics {

// Every negative index collapses to kNoParameter, so -5 and -1 both mean unbound.
IControl::IControl(const IRECT& bounds, int paramIdx)
    : mRECT(bounds), mParamIdx(paramIdx < 0 ? kNoParameter : paramIdx) {}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
// Goes through the virtual OnMouseDown, so a subclass's press handling also runs on double-clicks
// it does not override.
void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }
void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

// Only the first hover event after entering redraws; repeated moves inside return early.
void IControl::OnMouseOver(float, float, const IMouseMod&) {
    if (mMouseIsOver) return;
    mMouseIsOver = true;
    SetDirty(false);
}

void IControl::OnMouseOut() {
    if (!mMouseIsOver) return;
    mMouseIsOver = false;
    SetDirty(false);
}

bool IControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IControl::OnKeyUp(float, float, const IKeyPress&) { return false; }
void IControl::OnPopupMenuSelection(IPopupMenu*) {}
void IControl::OnTextEntryCompletion(const char*) {}

// SetDirty(false) redraws without sending, so a value from the host is not echoed back as an edit.
void IControl::SetValueFromDelegate(double normalized) {
    SetValue(normalized);
    SetDirty(false);
}

void IControl::SetDirty(bool triggerAction) {
    mDirty = true;
    // IsBound looks the parameter up through the delegate, so an unattached control never sends.
    if (triggerAction && mGraphics && IsBound()) mGraphics->SendControlValueFromUI(*this);
}

void IControl::SetValue(double normalized) {
    if (std::isnan(normalized)) return;
    mValue = std::clamp(normalized, 0.0, 1.0);
}

void IControl::SetValueFromUserInput(double normalized) {
    SetValue(normalized);
    SetDirty(true);
}

const IParam* IControl::GetParam() const {
    const IGEditorDelegate* delegate = GetDelegate();
    return delegate ? delegate->GetParam(mParamIdx) : nullptr;
}

void IControl::SetRECT(const IRECT& bounds) {
    // The old area is marked before it is replaced, so the pixels left behind are repainted too.
    if (mGraphics) mGraphics->SetAreaDirty(mRECT);
    mRECT = bounds;
    SetDirty(false);
}

void IControl::Hide(bool hide) {
    if (mHide == hide) return;
    mHide = hide;
    SetDirty(false);
}

void IControl::SetDisabled(bool disabled) {
    if (mDisabled == disabled) return;
    mDisabled = disabled;
    SetDirty(false);
}

IGEditorDelegate* IControl::GetDelegate() const { return mGraphics ? &mGraphics->GetDelegate() : nullptr; }

}  // namespace igraphics
}  // namespace iplug
