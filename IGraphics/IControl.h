#pragma once
// The base of every control: a rectangle in design units, an optional tag and parameter, a
// normalised value, and the callbacks through which the drawing context hands it mouse, keyboard,
// menu and text-entry events.

#include "IGraphicsStructs.h"

namespace iplug {
class IParam;
struct IKeyPress;

namespace igraphics {

class IGEditorDelegate;
class IGraphics;
class IPopupMenu;

class IControl {
public:
    static constexpr int kNoParameter = -1;
    static constexpr int kNoTag = -1;

    // Any negative parameter index means the control is bound to no parameter.
    explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // Mouse events, in design units. The context captures the control pressed until release, so
    // drags and the release reach it even outside its rectangle.
    virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
    virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
    virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
    // A second press soon after the first; unless a control gives it a meaning, it is another press.
    virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
    virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
    virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
    virtual void OnMouseOut();
    virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
    virtual bool OnKeyUp(float x, float y, const IKeyPress& key);

    // Called once the control is attached, when it can reach the context and the delegate.
    virtual void OnInit() {}
    virtual void Draw(IGraphics& g) = 0;
    // The menu or sub-menu that holds the chosen item, or nullptr when the menu was dismissed.
    virtual void OnPopupMenuSelection(IPopupMenu* menu);
    virtual void OnTextEntryCompletion(const char* text);

    // The parameter moved elsewhere (host, program, learned controller): show it, send nothing.
    virtual void SetValueFromDelegate(double normalized);
    // Marks the control for redraw; with triggerAction a bound control also sends its value to the
    // instrument as an edit from the editor.
    virtual void SetDirty(bool triggerAction = true);

    double GetValue() const { return mValue; }
    // Clamped to 0..1; NaN is refused.
    void SetValue(double normalized);
    // Sets the value as the user's edit: redraws and reaches the instrument.
    void SetValueFromUserInput(double normalized);

    int GetParamIdx() const { return mParamIdx; }
    // The bound parameter, or nullptr for an unbound control or an index the instrument lacks.
    const IParam* GetParam() const;
    bool IsBound() const { return GetParam() != nullptr; }

    const IRECT& GetRECT() const { return mRECT; }
    // Moving a control redraws both where it was and where it is.
    void SetRECT(const IRECT& bounds);
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }

    bool IsDirty() const { return mDirty; }
    void ClearDirty() { mDirty = false; }
    bool IsHidden() const { return mHide; }
    void Hide(bool hide);
    bool IsDisabled() const { return mDisabled; }
    void SetDisabled(bool disabled);
    bool GetMouseIsOver() const { return mMouseIsOver; }

    // Both are nullptr until the control is attached.
    IGraphics* GetUI() const { return mGraphics; }
    IGEditorDelegate* GetDelegate() const;

    // The context sets itself when it takes the control.
    void SetGraphics(IGraphics* graphics) { mGraphics = graphics; }

private:
    IRECT mRECT;
    int mParamIdx;
    int mTag = kNoTag;
    double mValue = 0.0;
    bool mDirty = true;
    bool mHide = false;
    bool mDisabled = false;
    bool mMouseIsOver = false;
    IGraphics* mGraphics = nullptr;
};

}  // namespace igraphics
}  // namespace iplug
