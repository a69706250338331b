#pragma once
// The drawing context of one open editor: its design size and scale, the controls it owns, the
// routing of mouse and key events to them, dirty tracking, resources and Cairo drawing. The
// window system lives in a platform subclass that implements the hooks below; everything else is
// the same on every platform.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IBitmap.h"
#include "IControl.h"
#include "IControls.h"
#include "IGraphicsStructs.h"
#include "IPopupMenu.h"

typedef struct _cairo cairo_t;

class WDL_String;
typedef struct _cairo_surface cairo_surface_t;

namespace iplug {
struct IKeyPress;
namespace platform {
class EditorRunLoop;
}

namespace igraphics {

class IFontFace;

// Tells whether the object that handed it out still exists.
using LifeToken = std::weak_ptr<const void>;

// What a drag on the corner resizer changes: the draw scale, or the design size.
enum class EUIResizerMode { Scale, Size };

class IGraphics {
public:
    static constexpr float kDefaultMinScale = 0.1f;
    static constexpr float kDefaultMaxScale = 4.f;
    // Screen scales above this are taken as this; nothing draws sensibly beyond it.
    static constexpr float kMaxScreenScale = 8.f;
    // Design sizes are limited so that the window's pixels stay within what a window system takes.
    static constexpr int kMaxDesignSize = 16384;
    static constexpr int kMaxWindowPixels = 32767;
    // Frames per second when the maker asks for none.
    static constexpr int kDefaultFPS = 60;

    IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- Platform hooks -------------------------------------------------------------------
    // Opens the window as a child of pParent (the host's window id as a pointer value) and then
    // calls OnWindowOpened(); nullptr when it cannot, leaving nothing behind.
    virtual void* OpenWindow(void* pParent) = 0;
    virtual void CloseWindow() = 0;
    virtual bool WindowIsOpen() const = 0;
    // The size or scale changed: the window must take WindowWidth() x WindowHeight() pixels.
    virtual void PlatformResize() = 0;
    virtual void SetMouseCursor(ECursor cursor) = 0;
    virtual void HideMouseCursor(bool hide) = 0;
    // Modal; answers kOK, kYES or kNO.
    virtual int ShowMessageBox(const char* title, const char* text, EMsgBoxType type) = 0;
    // Modal. In: the initial folder in path, the initial name in fileName. Out: the full path in
    // fileName and its folder in path; fileName empty when cancelled.
    virtual void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action, const char* extension) = 0;
    virtual bool OpenURL(const char* url) = 0;

protected:
    // Modal: shows the menu at the anchor (at the pointer when the anchor is empty) and answers the
    // menu or sub-menu holding the chosen item, its chosen index set, or nullptr when dismissed.
    virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& anchor) = 0;
    // An in-place field over bounds; on commit the platform calls SetTextFromTextEntry, on cancel
    // nothing.
    virtual void CreatePlatformTextEntry(IControl& caller, const IText& style, const IRECT& bounds, const char* initial,
                                         int maxLength) = 0;

public:
    // The platform calls this once its window exists: the delegate's layout runs and everything
    // is drawn afresh.
    void OnWindowOpened();

    // ---- Sizes and scales -------------------------------------------------------------------
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int FPS() const { return mFPS; }
    float GetDrawScale() const { return mDrawScale; }
    float GetScreenScale() const { return mScreenScale; }
    float GetTotalScale() const { return mDrawScale * mScreenScale; }
    // Window pixels: trunc(design size x total scale), at least 1.
    int WindowWidth() const;
    int WindowHeight() const;
    float GetMinScale() const { return mMinScale; }
    float GetMaxScale() const { return mMaxScale; }
    // Ignored unless 0 < minScale <= maxScale, both finite.
    void SetScaleConstraints(float minScale, float maxScale);
    // Design size and draw scale at once; the scale is clamped to the limits (NaN keeps the current
    // one), a size below 1 keeps the current side. Calls PlatformResize() when anything changed.
    void Resize(int w, int h, float scale);
    // The display's own factor; a factor that is not positive and finite is refused.
    void SetScreenScale(float scale);

    // ---- Controls ---------------------------------------------------------------------------
    // Takes ownership; returns the control. The last attached lies on top.
    IControl* AttachControl(IControl* control, int tag = IControl::kNoTag);
    // Takes ownership; the corner resizer is drawn above and hit before every other control.
    void AttachCornerResizer(ICornerResizerControl* control, EUIResizerMode mode = EUIResizerMode::Scale);
    ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
    EUIResizerMode GetResizerMode() const { return mResizerMode; }
    int NControls() const { return static_cast<int>(mControls.size()); }
    // By attach order; nullptr outside the range. The corner resizer is not among them.
    IControl* GetControl(int index) const;
    // The first control attached with that tag, or nullptr.
    IControl* GetControlWithTag(int tag) const;
    // The control that receives a click at (x, y): the corner resizer first, then the last
    // attached; hidden controls are passed over. nullptr when none lies there.
    IControl* GetControlAt(float x, float y) const;
    void SetAllControlsDirty();
    // Redraws an area even where no dirty control lies (a control moved or hidden).
    void SetAreaDirty(const IRECT& area);

    void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
    bool MouseOverEnabled() const { return mMouseOverEnabled; }
    void EnableTooltips(bool enable) { mTooltipsEnabled = enable; }
    bool TooltipsEnabled() const { return mTooltipsEnabled; }
    // Accepted for every platform; this one has no touch input.
    void EnableMultiTouch(bool enable) { mMultiTouchEnabled = enable; }
    bool MultiTouchEnabled() const { return mMultiTouchEnabled; }

    // ---- Events from the platform, in design units --------------------------------------------
    void OnMouseDown(float x, float y, const IMouseMod& mod);
    void OnMouseUp(float x, float y, const IMouseMod& mod);
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
    void OnMouseDblClick(float x, float y, const IMouseMod& mod);
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
    void OnMouseOver(float x, float y, const IMouseMod& mod);
    void OnMouseOut();
    bool OnKeyDown(float x, float y, const IKeyPress& key);
    bool OnKeyUp(float x, float y, const IKeyPress& key);

    // ---- Parameter binding ------------------------------------------------------------------
    // Moves every control bound to the parameter and marks it for redraw; sends nothing back.
    void SetControlValueFromDelegate(int paramIdx, double normalizedValue);
    // A bound control's value as the user's edit: inside a mouse gesture it is one more value of
    // that gesture, otherwise a gesture of its own.
    void SendControlValueFromUI(IControl& control);

    // ---- Menus and text entry ---------------------------------------------------------------
    // Shows the menu (modal) and reports the result to the caller's OnPopupMenuSelection.
    void CreatePopupMenu(IControl& caller, IPopupMenu& menu, const IRECT& anchor);
    // A negative maximum length means no limit.
    void CreateTextEntry(IControl& caller, const IText& style, const IRECT& bounds, const char* initial, int maxLength);
    void SetTextFromTextEntry(IControl& caller, const char* text);

    // ---- Drawing ----------------------------------------------------------------------------
    // First takes the parameter changes waiting for the editor, then answers whether anything must
    // be drawn and the union of the dirty design rectangles.
    bool IsDirty(IRECT& area);
    // Draws every visible control meeting the area (design units), each clipped to its rectangle,
    // into a context in window pixels, and clears the dirty marks drawn.
    void Draw(cairo_t* cr, const IRECT& area);
    // The whole editor, offscreen, into a new image surface of window size (ARGB32) that the caller
    // destroys; nullptr when it cannot be made. Changes no dirty mark.
    cairo_surface_t* RenderOffscreen();
    bool WritePNG(const char* path);

    // For controls, while they draw. Rectangles in design units.
    // Frame is 1-based and limited to 1..N; the frame is centred in bounds.
    void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame);
    // UTF-8; bytes that are not UTF-8 show as replacement characters.
    void DrawText(const IText& text, const char* str, const IRECT& bounds);
    void FillRect(const IColor& color, const IRECT& bounds);
    void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3);

    // ---- Resources --------------------------------------------------------------------------
    // By file name through the resource folders; an invalid bitmap when missing or damaged.
    IBitmap LoadBitmap(const char* name, int nFrames = 1);
    // Registers a TrueType file under an identifier that text styles name; false when the file is
    // missing or damaged (texts in that font then draw nothing).
    bool LoadFont(const char* fontID, const char* fileName);
    // The face registered under the identifier, for the platform's own text (a text field in the
    // style of its control); nullptr when none is.
    std::shared_ptr<const IFontFace> GetFontFace(const char* fontID) const;

    // ---- Owner and run loop -----------------------------------------------------------------
    IGEditorDelegate& GetDelegate() const { return mDelegate; }
    // Expires when this context is deleted. A modal call holds one across its wait, because
    // whatever runs meanwhile (a host closing the view) may delete the editor and its controls.
    LifeToken GetLifeToken() const { return mLife; }
    void SetRunLoop(platform::EditorRunLoop* loop) { mRunLoop = loop; }
    platform::EditorRunLoop* GetRunLoop() const { return mRunLoop; }

private:
    // The attached controls in attach order, then the corner resizer.
    template <typename Visit>
    void ForEachControl(Visit visit) const {
        for (const auto& control : mControls) visit(*control);
        if (mCornerResizer) visit(*mCornerResizer);
    }
    void InitControl(IControl& control);
    void OnSizeOrScaleChanged();
    IRECT DesignBounds() const;
    void DrawControls(cairo_t* cr, const IRECT& area);
    // Clears the dirty marks of everything that a drawing of the area fully covered.
    void ClearDirt(const IRECT& drawn);
    void BeginGesture(IControl& control);
    void EndGesture();
    // Ends a press whose release never came (a modal menu or box took it).
    void EndStalePress(float x, float y);
    // A press or double-click: the right button on a bound control asks the host for its menu.
    IControl* PressTarget(float x, float y, const IMouseMod& mod);
    void SetMouseOverControl(IControl* control, float x, float y, const IMouseMod& mod);
    // Keys go to the pressed control, else to the control under the pointer.
    IControl* KeyTarget(float x, float y) const;
    void SetPointer(float x, float y);

    IGEditorDelegate& mDelegate;
    int mWidth;
    int mHeight;
    int mFPS;
    float mDrawScale;
    float mScreenScale = 1.f;
    float mMinScale = kDefaultMinScale;
    float mMaxScale = kDefaultMaxScale;

    std::vector<std::unique_ptr<IControl>> mControls;
    std::unique_ptr<ICornerResizerControl> mCornerResizer;
    EUIResizerMode mResizerMode = EUIResizerMode::Scale;
    IRECT mDirtyArea;

    IControl* mCapturedControl = nullptr;
    IControl* mMouseOverControl = nullptr;
    int mGestureParamIdx = IControl::kNoParameter;
    float mPointerX = 0.f;
    float mPointerY = 0.f;
    bool mPointerInWindow = false;
    bool mMouseOverEnabled = false;
    bool mTooltipsEnabled = false;
    bool mMultiTouchEnabled = false;

    // The context controls draw into; set only while Draw runs.
    cairo_t* mDrawContext = nullptr;
    std::map<std::string, std::shared_ptr<const IFontFace>> mFonts;
    platform::EditorRunLoop* mRunLoop = nullptr;
    std::shared_ptr<const void> mLife = std::make_shared<bool>(true);
};

// Made by the platform: the drawing context of this system's window.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale);

}  // namespace igraphics
}  // namespace iplug
