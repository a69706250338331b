// The editor open while the host's audio thread processes: blocks with notes, automation, a
// learned controller and program changes by MIDI on one thread; on the main thread the host's run
// loop drawing the editor, the host setting parameters, a user dragging controls, and the editor
// closed and opened again now and then. Under ThreadSanitizer the first race ends the run; in every
// build the controls must end up showing their parameters once the changes have settled.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "host/componenthandler.h"
#include "host/hostcontext.h"
#include "host/processbuffers.h"
#include "host/viewwindow.h"
#include "rz.h"
#include "test_home.h"
#include "view_plugin.h"
#include "xdisplay.h"

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif

namespace {

using namespace viewtest;
using namespace Steinberg::Vst;
using Steinberg::int16;
using Steinberg::int32;

constexpr double kSampleRate = 48000.0;
constexpr int32 kBlockSize = 64;
constexpr auto kRunTime = std::chrono::milliseconds(2500);
constexpr int kLearnedController = 20;
constexpr int kLearnedParam = kPercElectricPiano;
constexpr int kBlocksPerProgramChange = 8;
constexpr int kProgramsUsed = 8;
constexpr int kStepsPerReopen = 150;

// Shown in the editor: the continuous controls at the top and the learned switch.
const std::vector<int> kBoundParams = {kVolumePercussive, kVolumeEnsemble, kPanPercussive, kPanEnsemble,
                                       kTotalTune,        kTuneA,          kTuneB,         kBrassFc,
                                       kLearnedParam};
// Moved by the host's automation on the audio thread only; the editor does not show them, because
// automation reaches an editor through the host's own calls on the main thread.
const std::vector<int> kAutomatedParams = {kEnsBrass, kEnsOrgan, kEnsChorus, kEnsStrings1, kEnsStrings2};

IRECT BoxFor(size_t slot) {
    const float x = 20.f + 70.f * static_cast<float>(slot);
    return IRECT(x, 20.f, x + 60.f, 80.f);
}

ParamID ProxyOf(int controller) { return iplug::kMIDICCParamStartIndex + static_cast<ParamID>(controller); }

struct Release {
    void operator()(RZ* rz) const { rz->release(); }
};

class EditorThreads : public ::testing::Test {
protected:
    void SetUp() override {
        xdisplay::TestDisplay::Get();
        rz.reset(new RZ(iplug::InstanceInfo{}));
        RZ* instrument = rz.get();
        rz->mMakeGraphicsFunc = [instrument] { return MakeGraphics(*instrument, 680, 496, 60, 1.f); };
        rz->mLayoutFunc = [](IGraphics* g) {
            for (size_t slot = 0; slot < kBoundParams.size(); ++slot)
                g->AttachControl(new ValueBox(BoxFor(slot), kBoundParams[slot]));
        };
        ASSERT_EQ(rz->initialize(host), kResultOk);
        rz->setComponentHandler(handler);
        ASSERT_EQ(rz->activateBus(kAudio, BusDirections::kOutput, 0, true), kResultOk);
        ProcessSetup setup{kRealtime, kSample64, kBlockSize, kSampleRate};
        ASSERT_EQ(rz->setupProcessing(setup), kResultOk);
        ASSERT_EQ(rz->setActive(true), kResultOk);
        for (int program = 0; program < kProgramsUsed; ++program) {
            rz->RestorePreset(program);
            rz->ModifyCurrentPreset();
        }
        rz->doMidiLearn(true);
        rz->SendParameterValueFromUI(kLearnedParam, 1.0);
        rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xB0, kLearnedController, 0));
        ASSERT_EQ(rz->learnedParameter(kLearnedController), kLearnedParam);
        ASSERT_EQ(rz->setProcessing(true), kResultOk);
        view = owned(rz->createView("editor"));
        ASSERT_TRUE(view);
    }

    void TearDown() override {
        window.close();
        view = nullptr;
        rz->setProcessing(false);
        rz->setActive(false);
        rz->terminate();
    }

    void ProcessBlock(rzhost::ProcessBuffers& buffers, std::mt19937& rng, int block) {
        ProcessData* data = buffers.beginBlock(kBlockSize);
        const int16 key = static_cast<int16>(36 + rng() % 61);
        if (rng() % 2)
            buffers.inputEvents().addNoteOn(static_cast<int32>(rng() % kBlockSize), key, 0.8f);
        else
            buffers.inputEvents().addNoteOff(static_cast<int32>(rng() % kBlockSize), key);
        const ParamID automated = static_cast<ParamID>(kAutomatedParams[rng() % kAutomatedParams.size()]);
        buffers.inputChanges().addChange(automated, 0, static_cast<double>(rng() % 2));
        buffers.inputChanges().addChange(ProxyOf(kLearnedController), 0, static_cast<double>(rng() % 2));
        rz->process(*data);
        buffers.endBlock();
        if (block % kBlocksPerProgramChange == 0)
            rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xC0, static_cast<uint8_t>(rng() % kProgramsUsed), 0));
    }

    // What a DAW's main thread and a user do while the editor is open.
    void MainThreadStep(std::mt19937& rng, int step) {
        loop->runOnce(1);
        const size_t slot = rng() % (kBoundParams.size() - 1);  // the learned switch is the controller's
        const ParamID param = static_cast<ParamID>(kBoundParams[slot]);
        switch (rng() % 3) {
            case 0:
                rz->setParamNormalized(param, (rng() % 101) / 100.0);
                break;
            case 1:
                if (IGraphics* ui = rz->GetUI()) {
                    const IRECT box = BoxFor(slot);
                    const float x = box.L + 5.f, y = box.T + 30.f;
                    ui->OnMouseDown(x, y, IMouseMod(true));
                    ui->OnMouseDrag(x, y - 10.f, 0.f, -10.f, IMouseMod(true));
                    ui->OnMouseUp(x, y - 10.f, IMouseMod(true));
                }
                break;
            case 2:
                break;
        }
        if (step % kStepsPerReopen == 0) {
            window.close();
            const auto status = window.open(view, "threads");
            ASSERT_TRUE(status.ok()) << status.error();
        }
    }

    // The controls that show something else than their parameter.
    std::vector<int> StaleControls() {
        std::vector<int> stale;
        IGraphics* ui = rz->GetUI();
        for (int i = 0; ui && i < ui->NControls(); ++i) {
            const IControl& control = *ui->GetControl(i);
            if (control.GetValue() != rz->GetParam(control.GetParamIdx())->GetNormalized())
                stale.push_back(control.GetParamIdx());
        }
        return stale;
    }

    ScopedTestHome home;
    IPtr<rzhost::HostContext> host = owned(new rzhost::HostContext);
    IPtr<rzhost::ComponentHandler> handler = owned(new rzhost::ComponentHandler);
    std::unique_ptr<RZ, Release> rz;
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop);
    rzhost::ViewWindow window{*loop};
    IPtr<Steinberg::IPlugView> view;
};

TEST_F(EditorThreads, EditorOpenWhileAudioProcessesAndHostAutomates) {
    const auto opened = window.open(view, "threads");
    ASSERT_TRUE(opened.ok()) << opened.error();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        rzhost::ProcessBuffers buffers(2, kBlockSize, kSample64, kSampleRate);
        std::mt19937 rng(1);
        for (int block = 1; !stop.load(); ++block) {
            ProcessBlock(buffers, rng, block);
            blocks.store(block);
        }
    });
    std::mt19937 rng(2);
    int steps = 0;
    for (const auto until = std::chrono::steady_clock::now() + kRunTime; std::chrono::steady_clock::now() < until;)
        MainThreadStep(rng, ++steps);
    stop.store(true);
    audio.join();

    // A last program change on the audio thread after the main thread went quiet: the controls
    // must take every value it sent through the queue.
    std::thread last([&] {
        rzhost::ProcessBuffers buffers(2, kBlockSize, kSample64, kSampleRate);
        buffers.beginBlock(kBlockSize);
        rz->process(buffers.data());
        buffers.endBlock();
        rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xC0, 3, 0));
    });
    last.join();
    std::vector<int> stale;
    xdisplay::WaitUntil([&] { return (stale = StaleControls()).empty(); }, [&] { loop->runOnce(5); });
    EXPECT_TRUE(stale.empty()) << stale.size() << " controls differ from their parameters, the first "
                               << (stale.empty() ? -1 : stale.front());

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(steps, 100);
}

}  // namespace
