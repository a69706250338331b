/*
 * Builds the parameter list, routes framework parameter changes, resets and restores to the
 * instrument's and editor's hooks, and keeps the editor's size limits ordered so that clamping
 * always has a low bound at or below its high bound.
 */
#include "IPlugEditorDelegate.h"

#include <algorithm>

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams) {
    // A negative count reserves nothing, and the loop below then adds no parameters.
    mParams.reserve(static_cast<size_t>(std::max(nParams, 0)));
    for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
    (void)source;
    (void)sampleOffset;
    // When the binding takes the change, the instrument's hook is not called here.
    if (!DeferParamChange(paramIdx)) OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamReset(EParamSource source) {
    for (int i = 0; i < NParams(); ++i) {
        OnParamChange(i, source, -1);
        OnParamChangeUI(i, source);
    }
}

void IEditorDelegate::OnRestoreState() {
    for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, mParams[i]->GetNormalized(), true);
}

void IEditorDelegate::SetSizeConstraints(int minWidth, int maxWidth, int minHeight, int maxHeight) {
    // Swapped limits are put in order so std::clamp below always gets low <= high; e.g. (800, 400)
    // gives min 400 and max 800.
    mMinWidth = std::min(minWidth, maxWidth);
    mMaxWidth = std::max(minWidth, maxWidth);
    mMinHeight = std::min(minHeight, maxHeight);
    mMaxHeight = std::max(minHeight, maxHeight);
}

bool IEditorDelegate::ConstrainEditorResize(int& width, int& height) const {
    if (width >= mMinWidth && width <= mMaxWidth && height >= mMinHeight && height <= mMaxHeight) return false;
    width = std::clamp(width, mMinWidth, mMaxWidth);
    height = std::clamp(height, mMinHeight, mMaxHeight);
    return true;
}

}  // namespace iplug
