/*
 * Holds the platform-independent half of an editor's drawing context: it clamps sizes and scales,
 * owns and initialises controls, routes mouse, wheel and key events, wraps parameter edits in host
 * gestures and tracks which areas need drawing. A press goes through PressTarget, which captures a
 * control and opens a gesture. A release, a stale press noticed on the next event, or destruction
 * ends it through EndGesture, so at most one mouse gesture is open at a time. IsDirty gathers the
 * dirty marks of controls and of mDirtyArea, and ClearDirt drops those a drawing fully covered.
 * Fonts are kept per identifier in mFonts, while IFontFace::Load shares faces by file path.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>

#include "IBitmapCache.h"
#include "IControlMath.h"
#include "IControls.h"
#include "IFontFace.h"
#include "IGEditorDelegate.h"
#include "IResourcePath.h"

namespace iplug {
namespace igraphics {
namespace {

// A size below 1 takes the fallback, itself raised to at least 1. Larger sizes are capped, so 0
// with fallback 400 gives 400 and 20000 gives 16384. The constructor passes 1 as the fallback, and
// Resize passes the current side so that a bad side stays as it is.
int ClampDesignSize(int size, int fallback) {
    if (size < 1) return fallback < 1 ? 1 : fallback;
    return std::min(size, IGraphics::kMaxDesignSize);
}

// Multiplies in double, truncates, then clamps to 1..kMaxWindowPixels. For example, 300 at total
// scale 1.5 gives 450, 16384 at 4 gives 65536 and is cut to 32767, and 1 at 0.1 truncates to 0 and
// is raised to 1.
int WindowPixels(int designSize, float totalScale) {
    const double pixels = std::trunc(static_cast<double>(designSize) * totalScale);
    return static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(IGraphics::kMaxWindowPixels)));
}

// True when outer holds all of inner; an empty inner is held by anything.
bool Covers(const IRECT& outer, const IRECT& inner) {
    return inner.Empty() || (inner.L >= outer.L && inner.T >= outer.T && inner.R <= outer.R && inner.B <= outer.B);
}

}  // namespace

// A frame rate that is not positive takes kDefaultFPS. The start scale goes through ClampScale
// against the default limits, with 1 as its second argument.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg),
      mWidth(ClampDesignSize(w, 1)),
      mHeight(ClampDesignSize(h, 1)),
      mFPS(fps > 0 ? fps : kDefaultFPS),
      mDrawScale(ClampScale(scale, 1.f, kDefaultMinScale, kDefaultMaxScale)) {}

IGraphics::~IGraphics() {
    // A drag cut short by closing the editor still ends its edit in the host.
    EndGesture();
}

// Layout runs before the marking, so controls it attaches are marked for drawing too.
void IGraphics::OnWindowOpened() {
    if (mDelegate.mLayoutFunc) mDelegate.mLayoutFunc(this);
    SetAllControlsDirty();
}

// ---- Sizes and scales ---------------------------------------------------------------------------

int IGraphics::WindowWidth() const { return WindowPixels(mWidth, GetTotalScale()); }
int IGraphics::WindowHeight() const { return WindowPixels(mHeight, GetTotalScale()); }

void IGraphics::SetScaleConstraints(float minScale, float maxScale) {
    // The negated comparisons also refuse NaN, since any comparison with NaN is false. So (0.5,
    // NaN) fails the second test and (0.5, infinity) fails the third. The current draw scale is
    // not re-clamped here and may lie outside the new range until the next Resize.
    if (!(minScale > 0.f) || !(maxScale >= minScale) || !std::isfinite(maxScale)) return;
    mMinScale = minScale;
    mMaxScale = maxScale;
}

void IGraphics::Resize(int w, int h, float scale) {
    const int width = ClampDesignSize(w, mWidth);
    const int height = ClampDesignSize(h, mHeight);
    const float drawScale = ClampScale(scale, mDrawScale, mMinScale, mMaxScale);
    // A request that changes nothing returns before any marking, platform resize or host call.
    if (width == mWidth && height == mHeight && drawScale == mDrawScale) return;
    mWidth = width;
    mHeight = height;
    mDrawScale = drawScale;
    OnSizeOrScaleChanged();
}

void IGraphics::SetScreenScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0.f) return;
    // A factor of 10 is stored as 8. Repeating the stored factor triggers nothing.
    const float screenScale = std::min(scale, kMaxScreenScale);
    if (screenScale == mScreenScale) return;
    mScreenScale = screenScale;
    OnSizeOrScaleChanged();
}

// Marks first, then the platform resizes to WindowWidth() x WindowHeight(), which are computed
// from the values just stored.
void IGraphics::OnSizeOrScaleChanged() {
    SetAllControlsDirty();
    PlatformResize();
    // The host makes room for the new size; before the window exists it asks for the size itself.
    if (WindowIsOpen()) mDelegate.EditorResizeFromUI(WindowWidth(), WindowHeight(), true);
}

// ---- Controls -----------------------------------------------------------------------------------

IControl* IGraphics::AttachControl(IControl* control, int tag) {
    // A null control is neither stored nor tagged. The tag is set before InitControl so that
    // OnInit can see it.
    if (!control) return nullptr;
    mControls.emplace_back(control);
    if (tag != IControl::kNoTag) control->SetTag(tag);
    InitControl(*control);
    return control;
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode) {
    // Clears the raw pointers to the old resizer before reset deletes it, so that no later event
    // reaches the deleted control.
    if (mMouseOverControl == mCornerResizer.get()) mMouseOverControl = nullptr;
    if (mCapturedControl == mCornerResizer.get()) mCapturedControl = nullptr;
    mCornerResizer.reset(control);
    mResizerMode = mode;
    if (control) InitControl(*control);
}

// The graphics pointer is set first so that OnInit can reach this context. A bound control starts
// at its parameter's current normalized value.
void IGraphics::InitControl(IControl& control) {
    control.SetGraphics(this);
    if (const IParam* param = control.GetParam()) control.SetValue(param->GetNormalized());
    control.OnInit();
    control.SetDirty(false);
}

IControl* IGraphics::GetControl(int index) const {
    return index >= 0 && index < NControls() ? mControls[index].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const {
    // kNoTag matches nothing, so untagged controls are never returned.
    if (tag == IControl::kNoTag) return nullptr;
    for (const auto& control : mControls)
        if (control->GetTag() == tag) return control.get();
    return nullptr;
}

// The resizer is tested first. The reverse walk lets the last attached of overlapping controls
// take the hit.
IControl* IGraphics::GetControlAt(float x, float y) const {
    if (mCornerResizer && !mCornerResizer->IsHidden() && mCornerResizer->GetRECT().Contains(x, y))
        return mCornerResizer.get();
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
        if (!(*it)->IsHidden() && (*it)->GetRECT().Contains(x, y)) return it->get();
    return nullptr;
}

void IGraphics::SetAllControlsDirty() {
    ForEachControl([](IControl& control) { control.SetDirty(false); });
    SetAreaDirty(DesignBounds());
}

IRECT IGraphics::DesignBounds() const {
    return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
}

void IGraphics::SetAreaDirty(const IRECT& area) { mDirtyArea = mDirtyArea.Union(area); }

// ---- Mouse and keys -----------------------------------------------------------------------------

void IGraphics::EndStalePress(float x, float y) {
    // The capture is cleared before OnMouseUp, so an event handled from inside that call sees no
    // captured control. Default modifiers are passed because the real ones at release are unknown.
    IControl* control = mCapturedControl;
    if (!control) return;
    mCapturedControl = nullptr;
    control->OnMouseUp(x, y, IMouseMod());
    EndGesture();
}

IControl* IGraphics::PressTarget(float x, float y, const IMouseMod& mod) {
    // Any leftover press ends first, so a new press never overlaps an old one. An empty spot or a
    // disabled control captures nothing and opens no gesture.
    EndStalePress(x, y);
    SetPointer(x, y);
    IControl* control = GetControlAt(x, y);
    if (!control || control->IsDisabled()) return nullptr;
    // A right press on an unbound control is handled like any other press.
    if (mod.R && control->IsBound()) {
        // The host's menu for the parameter, or nothing: the control never sees this press.
        mDelegate.EditorContextMenu(control->GetParamIdx(), x, y);
        return nullptr;
    }
    mCapturedControl = control;
    BeginGesture(*control);
    return control;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (IControl* control = PressTarget(x, y, mod)) control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    if (IControl* control = PressTarget(x, y, mod)) control->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
    SetPointer(x, y);
    // A release with nothing captured only moves the pointer. After a release, the control under
    // the pointer is looked up again, because the drag may have ended over another control.
    IControl* control = mCapturedControl;
    if (!control) return;
    mCapturedControl = nullptr;
    control->OnMouseUp(x, y, mod);
    EndGesture();
    if (mMouseOverEnabled) SetMouseOverControl(GetControlAt(x, y), x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
    SetPointer(x, y);
    if (mCapturedControl) mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) {
    SetPointer(x, y);
    // During a drag the captured control takes the wheel wherever the pointer is, inside the
    // gesture already open. Otherwise the control under the pointer gets a gesture of its own for
    // this one wheel step.
    IControl* control = mCapturedControl ? mCapturedControl : GetControlAt(x, y);
    if (!control || control->IsDisabled()) return;
    const bool ownGesture = !mCapturedControl;
    if (ownGesture) BeginGesture(*control);
    control->OnMouseWheel(x, y, mod, delta);
    if (ownGesture) EndGesture();
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
    // The pointer moves with no button held, so any press has ended.
    EndStalePress(x, y);
    SetPointer(x, y);
    if (mMouseOverEnabled) SetMouseOverControl(GetControlAt(x, y), x, y, mod);
}

void IGraphics::OnMouseOut() {
    // With the pointer outside, KeyTarget uses the event's coordinates instead of the last
    // position seen.
    mPointerInWindow = false;
    if (mMouseOverControl) mMouseOverControl->OnMouseOut();
    mMouseOverControl = nullptr;
}

void IGraphics::SetMouseOverControl(IControl* control, float x, float y, const IMouseMod& mod) {
    // A disabled control counts as none. OnMouseOut fires only when the target changes, while
    // OnMouseOver fires on every move, even over the same control.
    if (control && control->IsDisabled()) control = nullptr;
    if (control != mMouseOverControl && mMouseOverControl) mMouseOverControl->OnMouseOut();
    mMouseOverControl = control;
    if (control) control->OnMouseOver(x, y, mod);
}

IControl* IGraphics::KeyTarget(float x, float y) const {
    if (mCapturedControl) return mCapturedControl;
    // Hosts rarely know where the pointer is; the last position seen inside the window is better.
    return mPointerInWindow ? GetControlAt(mPointerX, mPointerY) : GetControlAt(x, y);
}

void IGraphics::SetPointer(float x, float y) {
    mPointerX = x;
    mPointerY = y;
    mPointerInWindow = true;
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
    IControl* control = KeyTarget(x, y);
    // Returns false when there is no target or it is disabled.
    return control && !control->IsDisabled() && control->OnKeyDown(x, y, key);
}

bool IGraphics::OnKeyUp(float x, float y, const IKeyPress& key) {
    IControl* control = KeyTarget(x, y);
    return control && !control->IsDisabled() && control->OnKeyUp(x, y, key);
}

// ---- Parameter binding --------------------------------------------------------------------------

void IGraphics::BeginGesture(IControl& control) {
    // Any open gesture is closed first, so the host's Begin and End calls stay paired. An unbound
    // control opens none and leaves mGestureParamIdx at kNoParameter.
    EndGesture();
    if (!control.IsBound()) return;
    mGestureParamIdx = control.GetParamIdx();
    mDelegate.BeginInformHostOfParamChangeFromUI(mGestureParamIdx);
}

void IGraphics::EndGesture() {
    // The index is cleared before the host is called, so a nested EndGesture call does nothing a
    // second time.
    if (mGestureParamIdx == IControl::kNoParameter) return;
    const int paramIdx = mGestureParamIdx;
    mGestureParamIdx = IControl::kNoParameter;
    mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::SendControlValueFromUI(IControl& control) {
    const int paramIdx = control.GetParamIdx();
    if (!control.IsBound()) return;
    // During a drag on parameter 3, a value for parameter 3 joins that gesture. The same value
    // sent from a key press with no gesture open gets its own Begin and End around it.
    const bool ownGesture = paramIdx != mGestureParamIdx;
    if (ownGesture) mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
    mDelegate.SendParameterValueFromUI(paramIdx, control.GetValue());
    if (ownGesture) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
    // Other controls of the same parameter follow at once.
    ForEachControl([&](IControl& other) {
        // The other controls take the value through SetValueFromDelegate, which sends nothing back
        // to the delegate.
        if (&other != &control && other.GetParamIdx() == paramIdx) other.SetValueFromDelegate(control.GetValue());
    });
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue) {
    if (paramIdx < 0) return;
    ForEachControl([&](IControl& control) {
        if (control.GetParamIdx() == paramIdx) control.SetValueFromDelegate(normalizedValue);
    });
}

// ---- Menus and text entry -----------------------------------------------------------------------

void IGraphics::CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor) {
    // The token is taken before the modal wait. If the editor was deleted meanwhile, the caller
    // reference dangles, so it is not called.
    const LifeToken alive = GetLifeToken();
    IPopupMenu* chosen = CreatePlatformPopupMenu(menu, anchor);
    // An editor closed while the menu was open took the caller and its menu with it.
    if (!alive.expired()) caller.OnPopupMenuSelection(chosen);
}

void IGraphics::CreateTextEntry(IControl& caller, const IText& style, const IRECT& bounds, const char* initial,
                                int maxLength) {
    // A null initial text becomes empty. A negative maximum becomes 0, which the platform takes as
    // no limit.
    CreatePlatformTextEntry(caller, style, bounds, initial ? initial : "", maxLength < 0 ? 0 : maxLength);
}

void IGraphics::SetTextFromTextEntry(IControl& caller, const char* text) {
    caller.OnTextEntryCompletion(text ? text : "");
}

// ---- Dirty tracking and resources ---------------------------------------------------------------

bool IGraphics::IsDirty(IRECT& area) {
    // Waiting parameter changes are drained first, so the controls they move count in this same
    // pass.
    mDelegate.DrainEditorParamQueue();
    bool anyDirt = !mDirtyArea.Empty();
    IRECT dirty = mDirtyArea;
    ForEachControl([&](IControl& control) {
        if (!control.IsDirty()) return;
        anyDirt = true;
        dirty = dirty.Union(control.GetRECT());
    });
    if (!anyDirt) return false;
    // Clipped to the window. A dirty control at (380,0,420,20) in a 400-wide window gives the area
    // (380,0,400,20).
    area = dirty.Intersect(DesignBounds());
    if (area.Empty()) {
        // Dirt that lies wholly outside the window can never be drawn: forget it.
        ClearDirt(DesignBounds());
        return false;
    }
    return true;
}

void IGraphics::ClearDirt(const IRECT& drawn) {
    const IRECT window = DesignBounds();
    ForEachControl([&](IControl& control) {
        // A control is cleared only when all of its part inside the window was drawn. A partly
        // drawn control stays dirty for the next draw.
        if (control.IsDirty() && Covers(drawn, control.GetRECT().Intersect(window))) control.ClearDirty();
    });
    if (Covers(drawn, mDirtyArea.Intersect(window))) mDirtyArea = IRECT();
}

IBitmap IGraphics::LoadBitmap(const char* name, int nFrames) { return IBitmapCache::LoadBitmap(name, nFrames); }

bool IGraphics::LoadFont(const char* fontID, const char* fileName) {
    // A null or empty identifier is refused before any file is looked up.
    if (!fontID || !*fontID) return false;
    // Two identifiers naming one file share a single face, because Load keeps faces by path. A
    // failed load leaves any face already registered under the identifier in place.
    std::shared_ptr<const IFontFace> face = IFontFace::Load(LocateResource(fileName));
    if (!face) return false;
    mFonts[fontID] = std::move(face);
    return true;
}

std::shared_ptr<const IFontFace> IGraphics::GetFontFace(const char* fontID) const {
    // A null identifier finds nothing. The returned shared pointer keeps the face alive while the
    // caller holds it.
    const auto found = fontID ? mFonts.find(fontID) : mFonts.end();
    return found == mFonts.end() ? nullptr : found->second;
}

}  // namespace igraphics
}  // namespace iplug
