#pragma once
// The editor level: owns the drawing toolkit object while a window is open, and the two functions
// that make the toolkit object and lay out its controls.

#include <functional>
#include <memory>

#include "IPlugEditorDelegate.h"

namespace iplug {
namespace igraphics {

class IGraphics;

class IGEditorDelegate : public IEditorDelegate {
public:
    using MakeGraphicsFunc = std::function<IGraphics*()>;
    using LayoutFunc = std::function<void(IGraphics*)>;

    explicit IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}
    ~IGEditorDelegate() override = default;

    IGraphics* GetUI() const { return mGraphics; }
    // True while an editor window is open.
    bool IsEditorOpen() const { return mGraphics != nullptr; }

    MakeGraphicsFunc mMakeGraphicsFunc;
    LayoutFunc mLayoutFunc;

protected:
    IGraphics* mGraphics = nullptr;
    // Size and scale of the last editor that was closed; 0 until the first close.
    int mLastWidth = 0;
    int mLastHeight = 0;
    float mLastScale = 0.f;
};

}  // namespace igraphics
}  // namespace iplug
