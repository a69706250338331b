// Opening the editor as a host does it: from the view's attach into the host's window until the
// editor's first frame is drawn, at draw scales 0.5 and 1.0, with a layout of about 60 bitmap
// controls over an editor-sized background. Every opening after the first finds its pictures in
// the process's cache, as a second opening in a DAW does. Needs an X display: the one in $DISPLAY,
// or a private Xvfb when that is installed.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IControls.h"
#include "bench_pictures.h"
#include "view_plugin.h"
#include "xdisplay.h"

namespace {

using namespace viewtest;
using namespace benchpictures;

constexpr int kKnobs = 40;
constexpr int kSwitches = 12;  // the instrument has 53 parameters; the box of the test layout is one

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return (display && *display) || std::system("command -v Xvfb > /dev/null 2>&1") == 0;
}

IGraphics* MakeOnScreen(IGEditorDelegate& dlg) { return MakeGraphics(dlg, 680, 496, 60, 1.f); }

void BM_OpenEditor(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no X display and no Xvfb: the editor cannot be opened");
        return;
    }
    Display* display = xdisplay::TestDisplay::Get().display();
    static const Pictures pictures;
    const float scale = static_cast<float>(state.range(0)) / 100.f;

    PlugPtr plug(new ViewTestPlug(MakeOnScreen));
    plug->extraLayout = [scale](IGraphics& g) {
        g.SetScaleConstraints(0.25f, 2.f);
        g.Resize(kWidth, kHeight, scale);
        g.AttachControl(new IBitmapControl(0, 0, g.LoadBitmap(pictures.Path("back.png").c_str())));
        const IBitmap knob = g.LoadBitmap(pictures.Path("knob.png").c_str(), kKnobFrames);
        const IBitmap toggle = g.LoadBitmap(pictures.Path("switch.png").c_str(), 2);
        for (int i = 0; i < kKnobs; ++i)
            g.AttachControl(new IBKnobControl(40.f + (i % 10) * 128.f, 200.f + (i / 10) * 160.f, knob, i));
        for (int i = 0; i < kSwitches; ++i)
            g.AttachControl(new IBSwitchControl(40.f + (i % 10) * 128.f, 850.f + (i / 10) * 60.f, toggle, kKnobs + i));
    };
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    IPtr<TestFrame> frame = owned(new TestFrame(loop));
    IPtr<Steinberg::IPlugView> view = owned(plug->createView("editor"));
    view->setFrame(frame);
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(kWidth),
                                              static_cast<unsigned>(kHeight), 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);

    int frames = 0;
    for (auto _ : state) {
        if (view->attached(reinterpret_cast<void*>(parent), Steinberg::kPlatformTypeX11EmbedWindowID) != kResultOk) {
            state.SkipWithError("attached failed");
            break;
        }
        IRECT area;
        while (plug->GetUI()->IsDirty(area)) loop->runOnce(1);
        ++frames;
        state.PauseTiming();
        view->removed();
        state.ResumeTiming();
    }
    state.SetLabel("scale " + std::to_string(state.range(0) / 100.0).substr(0, 4) + ", " +
                   std::to_string(kKnobs + kSwitches + 4) + " controls, " + std::to_string(frames) + " openings");
    view = nullptr;
    XDestroyWindow(display, parent);
    XSync(display, False);
}
BENCHMARK(BM_OpenEditor)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
