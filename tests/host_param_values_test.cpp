// The parameter values a DAW sees: after start-up, and after every change the plug-in makes by
// itself (a program change by MIDI, a learned controller, a program file). The host hears of such
// changes on its main thread only, from the plug-in's idle tick on the host's run loop.
//
// A VST 3 host cannot send a MIDI program change, so those tests drive an instance built in this
// process, with the host's pieces of tools/host around it and a thread of its own as the audio
// thread; the start-up values are read through the built bundle.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "IPlug/IPlugFxFormat.h"
#include "Platform/RunLoop.h"
#include "host/componenthandler.h"
#include "host/processbuffers.h"
#include "host/runloop.h"
#include "host_bundle.h"
#include "rz.h"
#include "sources/rz.stateformat.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr rzhost::RunLoop::Milliseconds kIdleTick = 20;
constexpr int32 kBlockSize = 256;
constexpr double kRate = 48000.0;
const std::string kFactoryBank = std::string(RZ_TEST_BUNDLE) + "/Contents/Resources/init.fxb";

// The real values of program `program` of a bank file, read with the file and state formats.
std::vector<double> BankProgramValues(const std::string& path, int program) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    iplug::fxformat::FxHeader header;
    const int size = static_cast<int>(bytes.size());
    EXPECT_EQ(iplug::fxformat::ReadFxHeader(bytes.data(), size, header), iplug::fxformat::FxHeaderStatus::kOk);
    int pos = header.chunkStart;
    for (int i = 0;; ++i) {
        iplug::fxformat::BankRecord record;
        rzstate::StateLayout state;
        if (!iplug::fxformat::ReadBankRecord(bytes.data(), header.chunkEnd, pos, record)) return {};
        pos = record.stateStart;
        if (record.initialized) {
            if (rzstate::ReadStateLayout(bytes.data(), header.chunkEnd, pos, state) != rzstate::StateCheck::kComplete)
                return {};
            pos = state.end;
        }
        if (i < program) continue;
        if (!record.initialized) return {};
        std::vector<double> values;
        for (int v = 0; v < rzstate::kStateValues; ++v) values.push_back(rzstate::ValueAt(bytes.data(), state, v));
        return values;
    }
}

TEST_F(BundleTest, AfterInitializeEveryExportedParameterHoldsTheStartUpProgramsValue) {
    const std::vector<double> program0 = BankProgramValues(kFactoryBank, 0);
    ASSERT_EQ(program0.size(), static_cast<size_t>(kNumParams));
    IPtr<RZ> written = owned(new RZ(iplug::InstanceInfo{}));  // the parameter table's own defaults
    rzhost::Plugin plugin;
    ASSERT_TRUE(plugin.create(*factory, 0).ok());
    ASSERT_EQ(plugin.initialize(host), kResultOk);
    int awayFromDefault = 0;
    for (ParamID id = 0; id < static_cast<ParamID>(kNumParams); ++id) {
        SCOPED_TRACE(id);
        const double expected = plugin.controller()->plainParamToNormalized(id, program0[id]);
        EXPECT_DOUBLE_EQ(plugin.getParamNormalized(id), expected);
        ParameterInfo info{};
        ASSERT_EQ(plugin.parameterInfo(static_cast<int32>(id), info), kResultOk);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, written->GetParam(static_cast<int>(id))->GetDefault(true));
        awayFromDefault += expected != info.defaultNormalizedValue;
    }
    // The program differs from the defaults in many places, or the test would show nothing.
    EXPECT_GE(awayFromDefault, 5);
}

// One instance in this process, driven as a DAW drives it: a run loop the test pumps, a recording
// component handler, and blocks processed on a thread of their own.
class PluginValues : public ::testing::Test {
protected:
    static constexpr int kLearnedController = 20;

    void SetUp() override {
        host->setRunLoop(loop);
        iplug::platform::AttachHostRunLoop(host);
        rz = new RZ(iplug::InstanceInfo{});
        // Programs 0..9 from the factory bank, whose values differ from program to program.
        ASSERT_TRUE(rz->LoadBankFromFXB(kFactoryBank.c_str()));
        ASSERT_EQ(rz->initialize(host), kResultOk);
        ASSERT_EQ(rz->setComponentHandler(handler), kResultOk);
        ASSERT_EQ(rz->activateBus(kAudio, kOutput, 0, true), kResultOk);
        ProcessSetup setup{kRealtime, kSample64, kBlockSize, kRate};
        ASSERT_EQ(rz->setupProcessing(setup), kResultOk);
        ASSERT_EQ(rz->setActive(true), kResultOk);
        ASSERT_EQ(rz->setProcessing(true), kResultOk);
        loop->advance(kIdleTick);
        handler->clear();
    }

    void TearDown() override {
        rz->setProcessing(false);
        rz->setActive(false);
        rz->terminate();
        rz->release();
        iplug::platform::DetachHostRunLoop();
    }

    // One block on an audio thread of its own, after `beforeBlock` ran there.
    template <typename Work>
    void processOnAudioThread(Work beforeBlock) {
        std::thread audio([&] {
            audioThread = std::this_thread::get_id();
            beforeBlock(buffers);
            rz->process(*buffers.beginBlock(kBlockSize));
            buffers.endBlock();
        });
        audio.join();
    }

    std::vector<double> exportedValues() {
        std::vector<double> values;
        for (ParamID id = 0; id < static_cast<ParamID>(kNumParams); ++id) values.push_back(rz->getParamNormalized(id));
        return values;
    }

    std::vector<double> currentValues() const {
        std::vector<double> values;
        for (int i = 0; i < kNumParams; ++i) values.push_back(rz->GetParam(i)->GetNormalized());
        return values;
    }

    std::vector<double> programValues(int program) {
        const std::vector<double> real = BankProgramValues(kFactoryBank, program);
        std::vector<double> values;
        for (int i = 0; i < static_cast<int>(real.size()); ++i)
            values.push_back(rz->GetParam(i)->ToNormalized(real[i]));
        return values;
    }

    bool everyEditOnThisThread() const {
        for (const auto& edit : handler->edits())
            if (edit.thread != std::this_thread::get_id()) return false;
        return true;
    }

    ScopedTestHome home;
    IPtr<rzhost::HostContext> host = owned(new rzhost::HostContext());
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop());
    IPtr<rzhost::ComponentHandler> handler = owned(new rzhost::ComponentHandler());
    rzhost::ProcessBuffers buffers{2, kBlockSize, kSample64, kRate};
    RZ* rz = nullptr;
    std::thread::id audioThread;
};

TEST_F(PluginValues, AMidiProgramChangeReachesTheHostFromTheMainThreadAsOneRestart) {
    const std::vector<double> program3 = programValues(3);
    ASSERT_EQ(program3.size(), static_cast<size_t>(kNumParams));
    ASSERT_NE(programValues(0), program3);
    processOnAudioThread([this](rzhost::ProcessBuffers&) { rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xC0, 3, 0)); });
    ASSERT_EQ(rz->GetCurrentPresetIdx(), 3);
    EXPECT_TRUE(handler->restarts().empty()) << "nothing from the audio thread";
    EXPECT_TRUE(handler->edits().empty());

    loop->advance(kIdleTick);
    using Restart = rzhost::ComponentHandler::Restart;
    EXPECT_EQ(handler->restarts(), (std::vector<Restart>{{kParamValuesChanged, std::this_thread::get_id()}}));
    for (ParamID id = 0; id < static_cast<ParamID>(kNumParams); ++id)
        EXPECT_DOUBLE_EQ(rz->getParamNormalized(id), program3[id]) << id;
    loop->advance(kIdleTick);
    EXPECT_EQ(handler->restarts().size(), 1u) << "one restart per change";
}

// Without a tick the host still reads the true values; only the notification waits for a tick.
TEST_F(PluginValues, WithoutATickTheHostReadsTheValuesAndHearsOfThemAtTheNextTick) {
    processOnAudioThread([this](rzhost::ProcessBuffers&) { rz->ProcessMidiMsg(iplug::IMidiMsg(0, 0xC0, 5, 0)); });
    EXPECT_EQ(exportedValues(), currentValues());
    EXPECT_EQ(exportedValues(), programValues(5));
    EXPECT_TRUE(handler->restarts().empty());
    loop->advance(kIdleTick);
    EXPECT_EQ(handler->restarts().size(), 1u);
}

TEST_F(PluginValues, ALearnedControllerIsOneGestureFromTheMainThread) {
    // Learned as a user does it: arm, move the control, move the controller.
    const ParamID proxy = iplug::kMIDICCParamStartIndex + kLearnedController;
    rz->doMidiLearn(true);
    rz->SendParameterValueFromUI(kTonePercussive, rz->GetParam(kTonePercussive)->GetNormalized());
    processOnAudioThread([proxy](rzhost::ProcessBuffers& b) { b.inputChanges().addChange(proxy, 0, 0.0); });
    ASSERT_EQ(rz->learnedParameter(kLearnedController), kTonePercussive);
    loop->advance(kIdleTick);
    handler->clear();

    processOnAudioThread([proxy](rzhost::ProcessBuffers& b) {
        b.inputChanges().addChange(proxy, 0, 0.25);
        b.inputChanges().addChange(proxy, 1, 1.0);
    });
    EXPECT_DOUBLE_EQ(rz->GetParam(kTonePercussive)->GetNormalized(), 1.0) << "the sound follows at once";
    EXPECT_TRUE(handler->edits().empty()) << "nothing from the audio thread";

    loop->advance(kIdleTick);
    using Kind = rzhost::ComponentHandler::EditKind;
    const auto edits = handler->edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, Kind::Begin);
    EXPECT_EQ(edits[1].kind, Kind::Perform);
    EXPECT_EQ(edits[1].value, 1.0);
    EXPECT_EQ(edits[2].kind, Kind::End);
    for (const auto& edit : edits) EXPECT_EQ(edit.id, static_cast<ParamID>(kTonePercussive));
    EXPECT_TRUE(everyEditOnThisThread());
    EXPECT_EQ(rz->getParamNormalized(kTonePercussive), 1.0);
    EXPECT_TRUE(handler->restarts().empty());
}

// Changes made on the main thread tell the host at once: loads, program selection, Init, Paste.
TEST_F(PluginValues, ChangesOfTheWholeProgramOnTheMainThreadRestartTheHostsValuesAtOnce) {
    rz->changePreset(7);
    ASSERT_TRUE(rz->SavePresetAsFXP((home.Path() / "seven.fxp").c_str()));
    rz->changePreset(0);
    rz->copyPreset();
    rz->changePreset(2);
    handler->clear();

    struct Case {
        const char* what;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"program file", [&] { return rz->LoadPresetFromFXP((home.Path() / "seven.fxp").c_str()); }},
        {"program selection",
         [&] {
             rz->changePreset(9);
             return true;
         }},
        {"Init",
         [&] {
             rz->initProgram();
             return true;
         }},
        {"Paste",
         [&] {
             rz->pastePreset();
             return true;
         }},
        {"bank file", [&] { return rz->LoadBankFromFXB(kFactoryBank.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> before = currentValues();
        handler->clear();
        ASSERT_TRUE(c.change());
        EXPECT_NE(currentValues(), before);
        using Restart = rzhost::ComponentHandler::Restart;
        EXPECT_EQ(handler->restarts(), (std::vector<Restart>{{kParamValuesChanged, std::this_thread::get_id()}}));
        EXPECT_TRUE(handler->edits().empty());
        EXPECT_EQ(exportedValues(), currentValues());
        loop->advance(kIdleTick);
        EXPECT_EQ(handler->restarts().size(), 1u) << "told once";
    }
}

}  // namespace
