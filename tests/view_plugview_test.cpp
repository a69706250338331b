// The editor view as a host sees it, with a headless drawing context: sizes and limits, the view
// types, attaching and removing (with and without a run loop, a frame, or a call to removed),
// resizing through the frame, the display scale, keys, the host's context menu, and the two
// paths of parameter values between the editor and the instrument.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "view_plugin.h"

namespace {

using namespace viewtest;
using Steinberg::IPlugView;
using Steinberg::kPlatformTypeX11EmbedWindowID;
using Steinberg::kResultFalse;
using Steinberg::kResultTrue;

// Any non-null value stands for the host's window here; the headless context never uses it.
void* const kParent = reinterpret_cast<void*>(0x1234);

struct ViewRelease {
    void operator()(IPlugView* view) const { view->release(); }
};
using ViewPtr = std::unique_ptr<IPlugView, ViewRelease>;

class EditorView : public ::testing::Test {
protected:
    void SetUp() override {
        plug.reset(new ViewTestPlug);
        view.reset(plug->createView(Steinberg::Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
    }

    tresult SetContentScale(float factor) {
        Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view.get());
        return scaling ? scaling->setContentScaleFactor(factor) : Steinberg::kNoInterface;
    }

    tresult Attach(TestFrame* withFrame) {
        view->setFrame(withFrame);
        return view->attached(kParent, kPlatformTypeX11EmbedWindowID);
    }

    ViewRect Size() const {
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultOk);
        return size;
    }

    IdleRunLoop idleLoop;  // first: the plug-in's idle timer is on it, not on the frame's loop
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    IPtr<TestFrame> frame = owned(new TestFrame(loop));
    PlugPtr plug;
    ViewPtr view;
};

TEST_F(EditorView, ReportsTheEditorSizeAndRefusesHostResizing) {
    const ViewRect size = Size();
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, 680);
    EXPECT_EQ(size.bottom, 496);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), Steinberg::kInvalidArgument);
}

TEST_F(EditorView, ConstrainsProposedSizesToTheLimits) {
    struct Case {
        ViewRect proposed, expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {0, 0, 226, 165}},
        {{0, 0, 3000, 3000}, {0, 0, 2040, 1488}},
        {{0, 0, 1000, 700}, {0, 0, 1000, 700}},
        {{10, 20, 110, 720}, {10, 20, 236, 720}},  // only the width is out: only it moves
        {{5, 5, 2045, 1493}, {5, 5, 2045, 1493}},  // exactly the largest size
    };
    for (const Case& c : cases) {
        ViewRect rect = c.proposed;
        EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}

TEST_F(EditorView, AnswersOnlyForX11Windows) {
    const struct {
        Steinberg::FIDString type;
        tresult expected;
    } cases[] = {
        {kPlatformTypeX11EmbedWindowID, kResultTrue},
        {Steinberg::kPlatformTypeNSView, kResultFalse},
        {Steinberg::kPlatformTypeHWND, kResultFalse},
        {"x11embedwindowid", kResultFalse},
        {nullptr, kResultFalse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.expected) << (c.type ? c.type : "null");
    view->setFrame(frame);
    EXPECT_EQ(view->attached(kParent, Steinberg::kPlatformTypeNSView), kResultFalse);
    EXPECT_EQ(plug->GetUI(), nullptr);
}

TEST(EditorViewCreation, OnlyTheEditorTypeOfAPluginWithAnEditorGetsAView) {
    PlugPtr plug(new ViewTestPlug);
    for (const char* name : {"", "Editor", "editorx", "other"}) EXPECT_EQ(plug->createView(name), nullptr) << name;
    EXPECT_EQ(plug->createView(nullptr), nullptr);
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    view->release();

    PlugPtr withoutEditor(new ViewTestPlug(nullptr));
    EXPECT_FALSE(withoutEditor->HasEditor());
    EXPECT_EQ(withoutEditor->createView("editor"), nullptr);
}

TEST_F(EditorView, AttachFailsCleanlyWithoutARunLoopOrAParent) {
    IPtr<TestFrame> noLoop = owned(new TestFrame(nullptr));
    EXPECT_EQ(Attach(noLoop), kResultFalse);
    view->setFrame(frame);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0);
    // Nothing was left half open: a proper attach still works.
    EXPECT_EQ(Attach(frame), kResultOk);
    EXPECT_NE(plug->GetUI(), nullptr);
}

TEST_F(EditorView, AFrameHandedOverAfterAttachingOpensTheEditorThen) {
    ASSERT_EQ(Attach(nullptr), kResultOk);
    EXPECT_EQ(plug->GetUI(), nullptr);
    view->setFrame(frame);
    EXPECT_NE(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount(), 1);
    view->setFrame(frame);  // the same frame again opens nothing more
    EXPECT_EQ(loop->timerCount(), 1);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0);
}

TEST_F(EditorView, ASecondViewNeitherOpensNorClosesTheFirstOnesEditor) {
    ASSERT_EQ(Attach(frame), kResultOk);
    ViewPtr second(plug->createView("editor"));
    ASSERT_TRUE(second);
    second->setFrame(frame);
    EXPECT_EQ(second->attached(kParent, kPlatformTypeX11EmbedWindowID), kResultFalse);
    second->removed();
    second.reset();
    EXPECT_NE(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount(), 1);
    plug->EditorResize(900, 640);  // still reaches the host through the first view
    ASSERT_FALSE(frame->resizes.empty());
    EXPECT_EQ(frame->resizes.back().getWidth(), 900);
}

TEST(EditorViewIdle, AHostWithARunLoopOnlyInTheViewsFrameDrivesTheIdleTickWithIt) {
    ASSERT_FALSE(platform::HasHostRunLoop());
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    IPtr<TestFrame> frame = owned(new TestFrame(loop));
    PlugPtr plug(new ViewTestPlug);
    ViewPtr view(plug->createView("editor"));
    loop->advance(100);
    EXPECT_EQ(plug->idleTicks, 0);
    view->setFrame(frame);
    ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    loop->advance(100);
    EXPECT_EQ(plug->idleTicks, 100 / IPlugAPIBase::kIdleTimerMilliseconds);
    view->removed();
    platform::DetachHostRunLoop();
}

TEST_F(EditorView, ReopensAtTheSizeAndScaleItHadWhenRemoved) {
    ASSERT_EQ(Attach(frame), kResultOk);
    ASSERT_NE(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount(), 1);
    EXPECT_EQ(Attach(frame), kResultFalse);  // already attached

    plug->GetUI()->Resize(1000, 700, 0.75f);
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes.back().getWidth(), 750);
    EXPECT_EQ(frame->resizes.back().getHeight(), 525);
    EXPECT_EQ(Size().getWidth(), 750);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0);
    EXPECT_EQ(Size().getWidth(), 750);  // the host sizes its window for the next opening

    ASSERT_EQ(Attach(frame), kResultOk);
    IGraphics* ui = plug->GetUI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Width(), 1000);
    EXPECT_EQ(ui->Height(), 700);
    EXPECT_FLOAT_EQ(ui->GetDrawScale(), 0.75f);
    EXPECT_EQ(ui->WindowWidth(), 750);
    EXPECT_EQ(ui->NControls(), 3);  // a fresh editor, laid out once
}

TEST_F(EditorView, EveryOpeningDrawsAndEveryClosingLeavesNothingBehind) {
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_EQ(Attach(frame), kResultOk) << cycle;
        loop->advance(20);
        ASSERT_GT(static_cast<HeadlessGraphics*>(plug->GetUI())->FramesDrawn(), 0) << cycle;
        ASSERT_EQ(view->removed(), kResultOk);
        ASSERT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0) << cycle;
    }
    EXPECT_EQ(plug->GetUI(), nullptr);
}

TEST_F(EditorView, AHostThatReleasesTheViewWithoutRemovingItClosesTheEditor) {
    ASSERT_EQ(Attach(frame), kResultOk);
    ASSERT_NE(plug->GetUI(), nullptr);
    view.reset();
    EXPECT_EQ(plug->GetUI(), nullptr);
    EXPECT_EQ(loop->timerCount() + loop->eventHandlerCount(), 0);
    // The plug-in no longer points at the view: an editor resize goes nowhere.
    plug->EditorResize(900, 600);
    EXPECT_TRUE(frame->resizes.empty());
}

TEST_F(EditorView, ResizesReachTheHostOnlyThroughAnAttachedViewsFrame) {
    plug->EditorResize(800, 600);  // no frame yet
    view->setFrame(frame);
    plug->EditorResize(820, 610);  // a frame, but nothing attached
    EXPECT_TRUE(frame->resizes.empty());
    EXPECT_EQ(Size().getWidth(), 820);  // the size is kept for the host's next question

    ASSERT_EQ(Attach(frame), kResultOk);
    frame->resizes.clear();
    plug->EditorResize(900, 640);
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes[0].getWidth(), 900);
    EXPECT_EQ(frame->resizes[0].getHeight(), 640);
    plug->EditorResize(900, 640);  // the same size again asks for nothing
    EXPECT_EQ(frame->resizes.size(), 1u);
}

TEST_F(EditorView, TheDisplayScaleIsKeptFromBeforeAttachingAndBadFactorsAreRefused) {
    ASSERT_EQ(SetContentScale(2.f), kResultOk);
    ASSERT_EQ(Attach(frame), kResultOk);
    EXPECT_EQ(plug->GetUI()->WindowWidth(), 1360);
    EXPECT_EQ(Size().getWidth(), 1360);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (float refused : {0.f, -1.f, nan, infinity, -infinity}) {
        EXPECT_EQ(SetContentScale(refused), kResultOk);
        EXPECT_FLOAT_EQ(plug->GetUI()->GetScreenScale(), 2.f) << refused;
    }
    SetContentScale(1e9f);
    EXPECT_LE(plug->GetUI()->GetScreenScale(), IGraphics::kMaxScreenScale);
    EXPECT_EQ(Size().getWidth(), plug->GetUI()->WindowWidth());
    SetContentScale(1.5f);
    EXPECT_EQ(Size().getWidth(), 1020);
}

TEST_F(EditorView, KeysReachTheControlUnderThePointer) {
    ASSERT_EQ(Attach(frame), kResultOk);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);  // nothing under the pointer
    plug->GetUI()->OnMouseOver(kKeyRect.L + 5.f, kKeyRect.T + 5.f, IMouseMod());
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultTrue);
    ASSERT_EQ(plug->keys.size(), 1u);
    EXPECT_EQ(plug->keys[0].VK, 65);

    plug->SetHost("REAPER", 0);  // a host that keeps every key but the space bar
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyDown(0, 7, 0), kResultTrue);
    ASSERT_EQ(plug->keys.size(), 2u);
    EXPECT_EQ(plug->keys[1].VK, 32);

    view->removed();
    EXPECT_EQ(view->onKeyDown(0, 7, 0), kResultFalse);  // no editor, no taker
}

TEST_F(EditorView, ARightClickOnABoundControlOpensTheHostsMenuForItsParameter) {
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPtr<MenuHandler> handler = owned(new MenuHandler);
    plug->setComponentHandler(handler);
    ASSERT_EQ(Attach(frame), kResultOk);
    plug->GetUI()->Resize(680, 496, 0.5f);

    plug->GetUI()->OnMouseDown(150.f, 120.f, IMouseMod(false, true));
    ASSERT_EQ(handler->menuParams.size(), 1u);
    EXPECT_EQ(handler->menuParams[0], kBoxParam);
    EXPECT_EQ(handler->menuViews[0], view.get());
    ASSERT_EQ(handler->menu->popups.size(), 1u);
    EXPECT_EQ(handler->menu->popups[0].first, 75);  // window pixels at half scale
    EXPECT_EQ(handler->menu->popups[0].second, 60);
    EXPECT_TRUE(handler->edits.empty());  // the press was the menu's, not an edit

    plug->GetUI()->OnMouseDown(20.f, 20.f, IMouseMod(false, true));  // the unbound background
    EXPECT_EQ(handler->menuParams.size(), 1u);
    plug->terminate();
}

TEST_F(EditorView, WithoutTheHostsMenuInterfaceARightClickGoesNowhere) {
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPtr<rzhost::ComponentHandler> plain = owned(new rzhost::ComponentHandler);
    plug->setComponentHandler(plain);
    EXPECT_FALSE(plug->EditorContextMenu(kBoxParam, 10.f, 10.f));  // no view attached either
    ASSERT_EQ(Attach(frame), kResultOk);
    EXPECT_FALSE(plug->EditorContextMenu(kBoxParam, 10.f, 10.f));
    plug->GetUI()->OnMouseDown(150.f, 120.f, IMouseMod(false, true));
    EXPECT_TRUE(plain->edits().empty());
    plug->terminate();
}

TEST_F(EditorView, AUserDragIsOneGestureThatTheInstrumentAppliesAtOnce) {
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPtr<MenuHandler> handler = owned(new MenuHandler);
    plug->setComponentHandler(handler);
    ASSERT_EQ(Attach(frame), kResultOk);
    plug->paramChanges.clear();
    IGraphics& ui = *plug->GetUI();
    ui.OnMouseDown(150.f, 150.f, IMouseMod(true));
    ui.OnMouseDrag(150.f, 140.f, 0.f, -10.f, IMouseMod(true));
    ui.OnMouseDrag(150.f, 120.f, 0.f, -20.f, IMouseMod(true));
    ui.OnMouseUp(150.f, 120.f, IMouseMod(true));

    const std::string kinds = [&] {
        std::string k;
        for (const auto& e : handler->edits) k += e.kind;
        return k;
    }();
    EXPECT_EQ(kinds, "bppe");
    for (const auto& e : handler->edits) EXPECT_EQ(e.id, static_cast<Steinberg::Vst::ParamID>(kBoxParam));
    EXPECT_NEAR(handler->edits[2].value, 0.3, 1e-9);
    EXPECT_NEAR(plug->GetParam(kBoxParam)->GetNormalized(), 0.3, 1e-9);
    EXPECT_NEAR(plug->getParamNormalized(kBoxParam), 0.3, 1e-9);  // the exported parameter follows
    EXPECT_EQ(std::count(plug->paramChanges.begin(), plug->paramChanges.end(), kBoxParam), 2);
    plug->terminate();
}

TEST_F(EditorView, HostChangesMoveControlsAtOnceAndAudioThreadChangesAtTheNextFrame) {
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ASSERT_EQ(Attach(frame), kResultOk);
    ASSERT_EQ(plug->setParamNormalized(kBoxParam, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.25);

    plug->pretendAudioThread = true;
    plug->SendParameterValueFromDelegate(kBoxParam, 0.75, true);
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.25);  // untouched from the audio thread
    plug->pretendAudioThread = false;
    loop->advance(20);  // the editor's next frame
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.75);
    plug->terminate();
}

TEST_F(EditorView, AFullQueueFromTheAudioThreadStillEndsWithEveryControlRight) {
    ASSERT_EQ(Attach(frame), kResultOk);
    plug->pretendAudioThread = true;
    for (int i = 0; i < 3 * IGEditorDelegate::kEditorParamQueueSize; ++i)
        plug->SendParameterValueFromDelegate(kBoxParam, (i % 100) / 100.0, true);
    plug->GetParam(kBoxParam)->SetNormalized(0.5);  // where the parameter ends up
    plug->pretendAudioThread = false;
    plug->DrainEditorParamQueue();
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.5);
}

// A learned controller moves a parameter on the audio thread, and a program recalled there sets it
// again before the next idle tick: whether the editor's frame or the idle tick comes first, the
// control ends at the parameter's value, not at the controller's.
TEST_F(EditorView, AProgramRecalledOverALearnedChangeLeavesTheControlAtItsParameter) {
    ASSERT_EQ(Attach(frame), kResultOk);
    plug->pretendAudioThread = true;
    plug->SetParameterValueFromProcessor(kBoxParam, 0.9);
    plug->GetParam(kBoxParam)->SetNormalized(0.2);
    plug->SendParameterValueFromDelegate(kBoxParam, 0.2, true);
    plug->pretendAudioThread = false;
    plug->DrainEditorParamQueue();
    plug->InformHostOfProcessorChanges();
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.2);
}

TEST_F(EditorView, ChangesQueuedForAClosedEditorAreNotReplayedIntoTheNextOne) {
    plug->GetParam(kBoxParam)->SetNormalized(0.4);
    plug->pretendAudioThread = true;
    plug->SendParameterValueFromDelegate(kBoxParam, 0.9, true);  // no editor: dropped
    plug->pretendAudioThread = false;
    ASSERT_EQ(Attach(frame), kResultOk);
    plug->DrainEditorParamQueue();
    EXPECT_DOUBLE_EQ(plug->BoxValue(), 0.4);
}

}  // namespace
