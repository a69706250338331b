#pragma once
// The level that owns the parameters and speaks to an editor: every parameter change, whatever
// its source, reaches the instrument through OnParamChange.

#include <memory>
#include <vector>

#include "IPlugConfig.h"
#include "IPlugMidi.h"
#include "IPlugParameter.h"

namespace iplug {

class IEditorDelegate {
public:
    explicit IEditorDelegate(int nParams);
    virtual ~IEditorDelegate();
    IEditorDelegate(const IEditorDelegate&) = delete;
    IEditorDelegate& operator=(const IEditorDelegate&) = delete;

    int NParams() const { return static_cast<int>(mParams.size()); }
    IParam* GetParam(int paramIdx) { return ValidParam(paramIdx) ? mParams[paramIdx].get() : nullptr; }
    const IParam* GetParam(int paramIdx) const { return ValidParam(paramIdx) ? mParams[paramIdx].get() : nullptr; }
    bool ValidParam(int paramIdx) const { return paramIdx >= 0 && paramIdx < NParams(); }

    // The instrument's parameter hook.
    virtual void OnParamChange(int paramIdx) { (void)paramIdx; }
    // The framework's entry: source and offset are dropped, so the engine applies a change at once.
    void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
    virtual void OnParamChangeUI(int paramIdx, EParamSource source) {
        (void)paramIdx;
        (void)source;
    }
    // A binding that renders on another thread may take a change made elsewhere and apply it on
    // its audio thread at the start of the next block; true when it did.
    virtual bool DeferParamChange(int paramIdx) {
        (void)paramIdx;
        return false;
    }
    // Pushes every parameter through both hooks, in index order.
    void OnParamReset(EParamSource source);
    // Sends every parameter's normalised value to the editor after a state restore.
    virtual void OnRestoreState();

    // Editor side of the delegate; empty until an editor exists.
    virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
        (void)paramIdx;
        (void)value;
        (void)normalized;
    }
    virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg) { (void)msg; }
    virtual void SendSysexMsgFromDelegate(const ISysEx& msg) { (void)msg; }

    // Editor size and its limits, in pixels.
    int GetEditorWidth() const { return mEditorWidth; }
    int GetEditorHeight() const { return mEditorHeight; }
    void SetEditorSize(int width, int height) {
        mEditorWidth = width;
        mEditorHeight = height;
    }
    void SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight);
    // Clamps a proposed size into the limits; returns true when it had to change it.
    bool ConstrainEditorResize(int& width, int& height) const;
    int GetMinWidth() const { return mMinWidth; }
    int GetMaxWidth() const { return mMaxWidth; }
    int GetMinHeight() const { return mMinHeight; }
    int GetMaxHeight() const { return mMaxHeight; }
    // Whether the host may resize the editor's window by its own means.
    bool GetHostResize() const { return mHostResize; }
    // The host gave the editor's view a new size (pixels).
    virtual void OnParentWindowResize(int width, int height) {
        (void)width;
        (void)height;
    }

protected:
    int mEditorWidth = 0;
    int mEditorHeight = 0;
    int mMinWidth = 0;
    int mMaxWidth = 0;
    int mMinHeight = 0;
    int mMaxHeight = 0;
    bool mHostResize = false;

private:
    std::vector<std::unique_ptr<IParam>> mParams;
};

}  // namespace iplug
