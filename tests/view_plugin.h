#pragma once
// A plug-in object for the editor view tests: the instrument's configuration (size, limits,
// parameter count) with a small layout of the test's own, and the host's side of a view: a frame
// that records resize requests and may offer a run loop. The editor is made by a factory the test
// chooses: a headless drawing context (below) or the real window platform.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "IGraphics.h"
#include "IPlugVST3.h"
#include "IPlugVST3View.h"
#include "Platform/RunLoop.h"
#include "host/componenthandler.h"
#include "host/runloop.h"
#include "host/unknown.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"

namespace viewtest {

using namespace iplug;
using namespace iplug::igraphics;
using Steinberg::IPtr;
using Steinberg::kResultOk;
using Steinberg::owned;
using Steinberg::tresult;
using Steinberg::ViewRect;

constexpr int kBoxParam = 5;
const IRECT kBoxRect(100.f, 100.f, 200.f, 200.f);
const IRECT kKeyRect(300.f, 100.f, 400.f, 200.f);

// A square showing its parameter as a grey level; a vertical drag moves it a hundredth per unit.
class ValueBox : public IControl {
public:
    ValueBox(const IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) {}
    void Draw(IGraphics& g) override {
        const int level = static_cast<int>(GetValue() * 255.0);
        g.FillRect(IColor(255, level, level, level), GetRECT());
    }
    void OnMouseDrag(float, float, float, float dY, const IMouseMod&) override {
        SetValueFromUserInput(GetValue() - dY / 100.0);
    }
};

// Keeps the keys it is handed.
class KeyRecorder : public IControl {
public:
    explicit KeyRecorder(const IRECT& bounds, std::vector<IKeyPress>& keys) : IControl(bounds), mKeys(keys) {}
    void Draw(IGraphics& g) override { g.FillRect(IColor(255, 0, 0, 200), GetRECT()); }
    bool OnKeyDown(float, float, const IKeyPress& key) override {
        mKeys.push_back(key);
        return true;
    }

private:
    std::vector<IKeyPress>& mKeys;
};

// A drawing context without a window system: "opening" needs the run loop and keeps a frame
// timer on it, as a real window would, so the tests see what is left registered.
class HeadlessGraphics : public IGraphics {
public:
    using IGraphics::IGraphics;
    ~HeadlessGraphics() override { HeadlessGraphics::CloseWindow(); }

    void* OpenWindow(void* pParent) override {
        if (!GetRunLoop() || mOpen) return nullptr;
        mTimer = GetRunLoop()->StartTimer(1000 / FPS(), [this] {
            IRECT area;
            if (IsDirty(area)) ++mFramesDrawn;
        });
        mOpen = true;
        OnWindowOpened();
        return pParent;
    }
    void CloseWindow() override {
        if (!mOpen) return;
        GetRunLoop()->Stop(mTimer);
        mOpen = false;
    }
    bool WindowIsOpen() const override { return mOpen; }
    void PlatformResize() override {}
    void SetMouseCursor(ECursor) override {}
    void HideMouseCursor(bool) override {}
    int ShowMessageBox(const char*, const char*, EMsgBoxType) override { return kOK; }
    void PromptForFile(WDL_String&, WDL_String&, EFileAction, const char*) override {}
    bool OpenURL(const char*) override { return false; }

    int FramesDrawn() const { return mFramesDrawn; }

protected:
    IPopupMenu* CreatePlatformPopupMenu(IPopupMenu&, const IRECT&) override { return nullptr; }
    void CreatePlatformTextEntry(IControl&, const IText&, const IRECT&, const char*, int) override {}

private:
    bool mOpen = false;
    platform::EditorRunLoop::Handle mTimer = 0;
    int mFramesDrawn = 0;
};

// The instrument's configuration with the test's layout: a background, a box bound to a
// parameter and a key recorder, and whatever a test adds.
class ViewTestPlug : public IPlugVST3 {
public:
    using MakeFunc = std::function<IGraphics*(IGEditorDelegate&)>;

    static IGraphics* MakeHeadless(IGEditorDelegate& dlg) { return new HeadlessGraphics(dlg, 680, 496, 60, 1.f); }

    explicit ViewTestPlug(const MakeFunc& make = MakeHeadless) : IPlugVST3(InstanceInfo{}, MakeConfig()) {
        if (!make) return;
        mMakeGraphicsFunc = [this, make] { return make(*this); };
        mLayoutFunc = [this](IGraphics* g) {
            g->EnableMouseOver(true);
            g->AttachControl(new ValueBox(IRECT(0.f, 0.f, 680.f, 496.f), IControl::kNoParameter));
            g->AttachControl(new ValueBox(kBoxRect, kBoxParam));
            g->AttachControl(new KeyRecorder(kKeyRect, keys));
            if (extraLayout) extraLayout(*g);
        };
    }

    bool OnAudioThread() const override { return pretendAudioThread || IPlugVST3::OnAudioThread(); }
    void OnIdle() override { ++idleTicks; }
    void OnParamChange(int paramIdx) override { paramChanges.push_back(paramIdx); }

    // The box's value as the open editor shows it.
    double BoxValue() const {
        for (int i = 0; GetUI() && i < GetUI()->NControls(); ++i)
            if (GetUI()->GetControl(i)->GetParamIdx() == kBoxParam) return GetUI()->GetControl(i)->GetValue();
        return -1.0;
    }

    std::function<void(IGraphics&)> extraLayout;
    std::vector<IKeyPress> keys;
    std::vector<int> paramChanges;
    bool pretendAudioThread = false;
    int idleTicks = 0;
};

// The run loop a host hands over through the factory's context, which drives the plug-ins' idle
// ticks; while one is known, a view's frame is asked only for the editor's own watches and timers.
class IdleRunLoop {
public:
    IdleRunLoop() { platform::AttachHostRunLoop(mLoop); }
    ~IdleRunLoop() { platform::DetachHostRunLoop(); }
    IdleRunLoop(const IdleRunLoop&) = delete;
    IdleRunLoop& operator=(const IdleRunLoop&) = delete;

private:
    IPtr<rzhost::RunLoop> mLoop = owned(new rzhost::RunLoop);
};

struct PlugRelease {
    void operator()(ViewTestPlug* plug) const { plug->release(); }
};
using PlugPtr = std::unique_ptr<ViewTestPlug, PlugRelease>;

// The host's frame around a view: records each resize request (and answers it with onSize, as a
// host does) and offers the run loop when it has one.
class TestFrame : public rzhost::SharedObject<Steinberg::IPlugFrame> {
public:
    explicit TestFrame(rzhost::RunLoop* loop) : mLoop(loop) {}

    tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, ViewRect* newSize) override {
        if (!view || !newSize) return Steinberg::kInvalidArgument;
        resizes.push_back(*newSize);
        return view->onSize(newSize);
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (mLoop && Steinberg::FUnknownPrivate::iidEqual(iid, INLINE_UID_OF(Steinberg::Linux::IRunLoop)))
            return mLoop->queryInterface(iid, obj);
        return SharedObject::queryInterface(iid, obj);
    }

    std::vector<ViewRect> resizes;

private:
    IPtr<rzhost::RunLoop> mLoop;
};

// The host's context menu for a parameter: remembers what was asked and where it popped up.
class RecordingMenu : public rzhost::SharedObject<Steinberg::Vst::IContextMenu> {
public:
    Steinberg::int32 PLUGIN_API getItemCount() override { return 0; }
    tresult PLUGIN_API getItem(Steinberg::int32, Item&, Steinberg::Vst::IContextMenuTarget**) override {
        return Steinberg::kResultFalse;
    }
    tresult PLUGIN_API addItem(const Item&, Steinberg::Vst::IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API removeItem(const Item&, Steinberg::Vst::IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override {
        popups.push_back({x, y});
        return kResultOk;
    }
    std::vector<std::pair<Steinberg::UCoord, Steinberg::UCoord>> popups;
};

// A component handler that offers context menus and records the edits it is told of.
class MenuHandler : public Steinberg::Vst::IComponentHandler, public Steinberg::Vst::IComponentHandler3 {
public:
    virtual ~MenuHandler() = default;

    struct Edit {
        char kind;  // 'b'egin, 'p'erform, 'e'nd
        Steinberg::Vst::ParamID id;
        double value;
    };

    tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override { return Record('b', id, 0.0); }
    tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override {
        return Record('p', id, value);
    }
    tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return Record('e', id, 0.0); }
    tresult PLUGIN_API restartComponent(Steinberg::int32) override { return kResultOk; }

    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                               const Steinberg::Vst::ParamID* paramID) override {
        menuViews.push_back(view);
        menuParams.push_back(paramID ? static_cast<int>(*paramID) : -1);
        menu->addRef();  // the caller releases the menu it is given
        return menu;
    }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid)) {
            *obj = static_cast<Vst::IComponentHandler*>(this);
        } else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3::iid)) {
            *obj = static_cast<Vst::IComponentHandler3*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 left = --mReferences;
        if (left == 0) delete this;
        return left;
    }

    IPtr<RecordingMenu> menu = owned(new RecordingMenu);
    std::vector<Steinberg::IPlugView*> menuViews;
    std::vector<int> menuParams;
    std::vector<Edit> edits;

private:
    tresult Record(char kind, Steinberg::Vst::ParamID id, double value) {
        edits.push_back({kind, id, value});
        return kResultOk;
    }
    std::atomic<Steinberg::uint32> mReferences{1};
};

}  // namespace viewtest
