// The drawing toolkit's cost: a full redraw of an editor-sized layout of about 60 bitmap controls
// offscreen at three scales, a knob's redraw after it moved, and the check an idle editor makes
// every frame. The layout and its pictures are made here; the real artwork is drawn elsewhere.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "IControls.h"
#include "bench_pictures.h"
#include "windowless_graphics.h"

namespace {

using namespace rztest;
using namespace benchpictures;

constexpr int kKnobs = 40;
constexpr int kSwitches = 20;

const Pictures& ThePictures() {
    static const Pictures pictures;
    return pictures;
}

struct Editor {
    explicit Editor(float scale) : delegate(kKnobs + kSwitches), ui(delegate, kWidth, kHeight) {
        for (int i = 0; i < kKnobs + kSwitches; ++i) delegate.GetParam(i)->InitDouble("p", 0.5, 0.0, 1.0, 0.001);
        const Pictures& pictures = ThePictures();
        ui.SetScaleConstraints(0.25f, 2.f);
        ui.Resize(kWidth, kHeight, scale);
        ui.AttachControl(new IBitmapControl(0, 0, ui.LoadBitmap(pictures.Path("back.png").c_str())));
        const IBitmap knob = ui.LoadBitmap(pictures.Path("knob.png").c_str(), kKnobFrames);
        const IBitmap toggle = ui.LoadBitmap(pictures.Path("switch.png").c_str(), 2);
        for (int i = 0; i < kKnobs; ++i)
            ui.AttachControl(new IBKnobControl(40.f + (i % 10) * 128.f, 200.f + (i / 10) * 160.f, knob, i));
        for (int i = 0; i < kSwitches; ++i)
            ui.AttachControl(new IBSwitchControl(40.f + (i % 10) * 128.f, 850.f + (i / 10) * 60.f, toggle, kKnobs + i));
        ui.AttachCornerResizer(new ICornerResizerControl(IRECT(0, 0, kWidth, kHeight), 32));
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ui.WindowWidth(), ui.WindowHeight());
        cr = cairo_create(surface);
        IRECT area;
        if (ui.IsDirty(area)) ui.Draw(cr, area);
    }
    ~Editor() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    RecordingDelegate delegate;
    WindowlessGraphics ui;
    cairo_surface_t* surface;
    cairo_t* cr;
};

void BM_FullRedraw(benchmark::State& state) {
    Editor editor(static_cast<float>(state.range(0)) / 100.f);
    for (auto _ : state) {
        editor.ui.SetAllControlsDirty();
        IRECT area;
        editor.ui.IsDirty(area);
        editor.ui.Draw(editor.cr, area);
        cairo_surface_flush(editor.surface);
    }
    state.SetLabel("scale " + std::to_string(state.range(0) / 100.0).substr(0, 4) + ", " +
                   std::to_string(editor.ui.NControls() + 1) + " controls");
}
BENCHMARK(BM_FullRedraw)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// One knob moved by the host: only its rectangle (and what lies under it) is drawn.
void BM_KnobRedraw(benchmark::State& state) {
    Editor editor(1.f);
    double value = 0.0;
    for (auto _ : state) {
        value = value > 0.99 ? 0.0 : value + 0.01;
        editor.ui.SetControlValueFromDelegate(7, value);
        IRECT area;
        editor.ui.IsDirty(area);
        editor.ui.Draw(editor.cr, area);
    }
}
BENCHMARK(BM_KnobRedraw)->Unit(benchmark::kMicrosecond);

void BM_IdleIsDirty(benchmark::State& state) {
    Editor editor(1.f);
    IRECT area;
    for (auto _ : state) benchmark::DoNotOptimize(editor.ui.IsDirty(area));
    if (editor.ui.IsDirty(area)) state.SkipWithError("an idle editor asked to draw");
}
BENCHMARK(BM_IdleIsDirty)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
