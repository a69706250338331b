// The editor window's scale as the instrument remembers it: applied to an open editor at once and
// to every editor opened later.

#include "synth.h"

#include <cmath>

#include "IGraphics.h"
#include "rz.layout.h"

void Synth::resizeUI(float newScale) {
    // NaN and infinity are no scale either; the window size computed from them would be nonsense.
    if (!(newScale > 0.0f) || !std::isfinite(newScale)) return;
    scale = newScale;
    iplug::igraphics::IGraphics* ui = GetUI();
    // The drawing context keeps the scale within its limits; the remembered one stays as asked.
    if (ui && ui->WindowIsOpen()) ui->Resize(layout::kWidth, layout::kHeight, newScale);
}

float Synth::editorScale() const {
    const iplug::igraphics::IGraphics* ui = GetUI();
    return ui ? ui->GetDrawScale() : scale;
}
