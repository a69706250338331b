/*
 * Exercises MIDI learn, unlearn, learned-controller playback, MIDI Thru and program change on an
 * RZ subclass that records each begin, perform and end notification sent to the host and exposes
 * its MIDI output queue and some protected members. Each test takes an instrument from
 * makeReadyInstrument and drives it with send (one MIDI message), moveControl (an editor move) or
 * setParameter (a direct change). It renders blocks with render and reads bindings back through
 * boundControllers. Values set by a learned controller are checked only after a render, and host
 * edits only after InformHostOfProcessorChanges.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "rz.h"
#include "test_home.h"

namespace {

using iplug::IMidiMsg;

// Status bytes are the MIDI channel-1 forms; kModWheel is MIDI controller 1, and
// kLearnedController is only the controller number most tests bind.
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kControlChange = 0xB0;
constexpr int kProgramChange = 0xC0;
constexpr int kNoteOn = 0x90;
constexpr int kModWheel = 1;
constexpr int kLearnedController = 74;

// What the host hears of a parameter: 'b' begin, 'p' perform (with the value), 'e' end of an edit.
struct HostEdit {
    char kind;
    int param;
    double value;
    // Exact comparison on value: perform records carry the normalized value the instrument passed
    // on, and begin and end records always carry 0.0.
    bool operator==(const HostEdit& other) const {
        return kind == other.kind && param == other.param && value == other.value;
    }
};

// An instrument that shows what it tells the host and what it sends out as MIDI.
class Instrument : public RZ {
public:
    Instrument() : RZ(iplug::InstanceInfo{}) {}

    // Begin and end are only recorded, not passed to RZ, while perform is recorded and then
    // forwarded, so the base class still sees every value.
    void BeginInformHostOfParamChange(int paramIdx) override { hostEdits.push_back({'b', paramIdx, 0.0}); }
    void InformHostOfParamChange(int paramIdx, double normalizedValue) override {
        hostEdits.push_back({'p', paramIdx, normalizedValue});
        RZ::InformHostOfParamChange(paramIdx, normalizedValue);
    }
    void EndInformHostOfParamChange(int paramIdx) override { hostEdits.push_back({'e', paramIdx, 0.0}); }

    iplug::IMidiQueue& midiOutput() { return mMidiOutputQueue; }
    using RZ::controllerMap;
    using RZ::ignoreProgramChangeOn;
    using RZ::midiThruOn;

    // Filled in call order; tests clear it before the step whose notifications they check.
    std::vector<HostEdit> hostEdits;
};

// The unique_ptr deleter calls release() instead of delete, so each instrument is freed through
// its own release path.
struct Release {
    void operator()(Instrument* instrument) const { instrument->release(); }
};
using InstrumentPtr = std::unique_ptr<Instrument, Release>;

// Constructed, reset, set up for processing and activated, as a host leaves it before playing.
InstrumentPtr makeReadyInstrument() {
    // Steps run in the order a host uses: reset parameters, set up 64-bit realtime processing at
    // 48 kHz in 512-sample blocks, then activate.
    InstrumentPtr rz(new Instrument);
    rz->OnParamReset(iplug::kReset);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, kBlockSize, kSampleRate};
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a value; a
    // failed setup is reported and the instrument is still returned.
    EXPECT_EQ(rz->setupProcessing(setup), Steinberg::kResultOk);
    rz->OnActivate(true);
    return rz;
}

// Every message is placed at offset 0 of the block; status and data are cut to their low byte.
void send(Instrument& rz, int status, int data1, int data2) {
    rz.ProcessMidiMsg(
        IMidiMsg(0, static_cast<uint8_t>(status), static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)));
}

// One block; returns the left channel.
std::vector<double> render(Instrument& rz) {
    // No input buffers are passed, and the right channel is dropped after the block.
    std::vector<double> left(kBlockSize), right(kBlockSize);
    double* outputs[2] = {left.data(), right.data()};
    rz.ProcessBlock(nullptr, outputs, kBlockSize);
    return left;
}

// A control on the editor moved: the parameter is set and the hook runs.
void moveControl(Instrument& rz, int param, double normalized) { rz.SetParameterValue(param, normalized); }

// Sets the value and calls OnParamChange directly, bypassing the SetParameterValue path that
// moveControl uses and that learning watches.
void setParameter(Instrument& rz, int param, double normalized) {
    rz.GetParam(param)->SetNormalized(normalized);
    rz.OnParamChange(param);
}

// Arms learning, moves the control to the value it already has so the parameter itself is
// unchanged, then sends the controller; the value 0 it carries is consumed by the learn and
// reaches no parameter.
void learn(Instrument& rz, int controller, int param) {
    rz.doMidiLearn(true);
    moveControl(rz, param, rz.GetParam(param)->GetNormalized());
    send(rz, kControlChange, controller, 0);
}

// Scans every learnable controller number from 0 upward, so the result is in ascending order and
// lists each bound controller once.
std::vector<int> boundControllers(Instrument& rz) {
    std::vector<int> bound;
    for (int controller = 0; controller < Synth::kNumLearnableControllers; ++controller)
        if (rz.learnedParameter(controller) >= 0) bound.push_back(controller);
    return bound;
}

class MidiLearn : public ::testing::Test {
protected:
    // Declared before rz, so the test home exists while the instrument is built and outlives it
    // when members are destroyed in reverse order.
    ScopedTestHome home;
    InstrumentPtr rz = makeReadyInstrument();
};

TEST_F(MidiLearn, BindsAControllerAndAControlInEitherOrder) {
    for (const bool controlFirst : {true, false}) {
        SCOPED_TRACE(controlFirst ? "control first" : "controller first");
        // A fresh instrument per order, so a binding from the first pass cannot affect the second.
        InstrumentPtr fresh = makeReadyInstrument();
        Instrument& synth = *fresh;
        synth.doMidiLearn(true);
        if (controlFirst)
            moveControl(synth, kPercDecay, 0.3);
        else
            send(synth, kControlChange, kLearnedController, 100);
        // Half a binding keeps learning armed, and the editor's learn switch stays on.
        EXPECT_TRUE(synth.isLearning());
        // After only one half, nothing is bound and no request to turn the switch off is pending.
        EXPECT_TRUE(boundControllers(synth).empty());
        EXPECT_FALSE(synth.takeLearnSwitchOff());

        if (controlFirst)
            send(synth, kControlChange, kLearnedController, 100);
        else
            moveControl(synth, kPercDecay, 0.3);
        EXPECT_FALSE(synth.isLearning());
        // The completed learn asks the editor, once, to turn its switch off.
        EXPECT_TRUE(synth.takeLearnSwitchOff());
        EXPECT_FALSE(synth.takeLearnSwitchOff());
        EXPECT_EQ(synth.learnedParameter(kLearnedController), kPercDecay);
        EXPECT_EQ(boundControllers(synth), std::vector<int>{kLearnedController});

        // The controller that was learned is consumed; the next one drives the parameter.
        render(synth);
        // The value 100 that completed the binding was consumed, so the parameter keeps the 0.3
        // from the control; the next controller value 127 maps to normalized 1.0.
        EXPECT_DOUBLE_EQ(synth.GetParam(kPercDecay)->GetNormalized(), 0.3);
        send(synth, kControlChange, kLearnedController, 127);
        render(synth);
        EXPECT_DOUBLE_EQ(synth.GetParam(kPercDecay)->GetNormalized(), 1.0);
    }
}

TEST_F(MidiLearn, RebindingLeavesOneControllerPerParameterAndOneParameterPerController) {
    // Learning controller 20 for a parameter already bound to kLearnedController drops the older
    // binding, leaving only 20.
    learn(*rz, kLearnedController, kTonePercussive);
    learn(*rz, 20, kTonePercussive);
    EXPECT_EQ(boundControllers(*rz), std::vector<int>{20});
    EXPECT_EQ(rz->learnedParameter(20), kTonePercussive);

    // Binding 20 to a second parameter replaces its first target rather than adding one.
    learn(*rz, 20, kToneEnsemble);
    EXPECT_EQ(boundControllers(*rz), std::vector<int>{20});
    EXPECT_EQ(rz->learnedParameter(20), kToneEnsemble);
}

TEST_F(MidiLearn, UnlearnRemovesAControllerOrEveryBindingOfAParameter) {
    struct Case {
        bool byController;
        std::vector<int> remaining;
    };
    // By controller only kLearnedController goes, leaving 20 and 21; by parameter both controllers
    // on kTonePercussive go, leaving 21.
    const Case cases[] = {{true, {20, 21}}, {false, {21}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byController ? "by controller" : "by parameter");
        InstrumentPtr fresh = makeReadyInstrument();
        // As a hand-edited file may leave it: two controllers on one parameter.
        fresh->controllerMap[kLearnedController] = kTonePercussive;
        fresh->controllerMap[20] = kTonePercussive;
        fresh->controllerMap[21] = kPercDecay;

        // Unlearn is armed once and ends after the single controller or control event that
        // follows.
        fresh->doMidiUnlearn(true);
        if (c.byController)
            send(*fresh, kControlChange, kLearnedController, 0);
        else
            moveControl(*fresh, kTonePercussive, 0.5);

        EXPECT_FALSE(fresh->isLearning());
        EXPECT_EQ(boundControllers(*fresh), c.remaining);
        // Unlearning is done: the next learn arms a fresh binding, not another removal.
        learn(*fresh, 30, kPercDecay);
        EXPECT_EQ(fresh->learnedParameter(30), kPercDecay);
    }
}

TEST_F(MidiLearn, ALearnedControllerSetsItsParameterAndTellsTheHost) {
    learn(*rz, kLearnedController, kTonePercussive);
    const iplug::IParam& tone = *rz->GetParam(kTonePercussive);
    struct Step {
        int value;
        double normalized, real;
    };
    // Controller 127 drives the parameter to the top of its range (normalized 1.0, 12000 real) and
    // 0 to the bottom (0.0, 200 real).
    for (const Step& step : {Step{127, 1.0, 12000.0}, Step{0, 0.0, 200.0}}) {
        rz->hostEdits.clear();
        send(*rz, kControlChange, kLearnedController, step.value);
        render(*rz);
        EXPECT_DOUBLE_EQ(tone.GetNormalized(), step.normalized);
        EXPECT_DOUBLE_EQ(tone.Value(), step.real);
        // Processing tells the host nothing; the next idle tick makes one whole edit of it.
        EXPECT_TRUE(rz->hostEdits.empty());
        // The idle tick reports the pending change as one begin, perform and end sequence carrying
        // the normalized value.
        rz->InformHostOfProcessorChanges();
        EXPECT_EQ(rz->hostEdits, (std::vector<HostEdit>{{'b', kTonePercussive, 0.0},
                                                        {'p', kTonePercussive, step.normalized},
                                                        {'e', kTonePercussive, 0.0}}));
    }

    // The value the parameter already has changes nothing and tells the host nothing.
    rz->hostEdits.clear();
    // The previous step left the parameter at 0, so sending 0 again leaves nothing to report.
    send(*rz, kControlChange, kLearnedController, 0);
    render(*rz);
    rz->InformHostOfProcessorChanges();
    EXPECT_TRUE(rz->hostEdits.empty());
}

// Many moves of one controller between two idle ticks are one edit with the latest value.
TEST_F(MidiLearn, MovesBetweenTwoIdleTicksAreOneEditWithTheLatestValue) {
    learn(*rz, kLearnedController, kTonePercussive);
    // Flushes any edit left pending by the learn so that only the three moves below are reported.
    rz->InformHostOfProcessorChanges();
    rz->hostEdits.clear();
    for (int value : {10, 90, 64}) {
        send(*rz, kControlChange, kLearnedController, value);
        render(*rz);
    }
    rz->InformHostOfProcessorChanges();
    const double latest = rz->GetParam(kTonePercussive)->GetNormalized();
    // Controller values map as value / 127, so 64 gives about 0.50394.
    EXPECT_DOUBLE_EQ(latest, 64 / 127.0);
    EXPECT_EQ(rz->hostEdits,
              (std::vector<HostEdit>{
                  {'b', kTonePercussive, 0.0}, {'p', kTonePercussive, latest}, {'e', kTonePercussive, 0.0}}));
}

TEST_F(MidiLearn, TheModulationWheelKeepsItsOwnMeaningWhenLearned) {
    // A held organ chord through the chorus, whose speed the wheel raises.
    auto play = [](bool moveWheel, bool learnWheel) {
        InstrumentPtr synth = makeReadyInstrument();
        setParameter(*synth, kEnsOrgan, 1.0);
        setParameter(*synth, kChorusPhaseEnsemble, 1.0);
        setParameter(*synth, kModWheel, 1.0);
        if (learnWheel) learn(*synth, kModWheel, kTonePercussive);
        const double toneBefore = synth->GetParam(kTonePercussive)->GetNormalized();
        send(*synth, kNoteOn, 60, 100);
        if (moveWheel) send(*synth, kControlChange, kModWheel, 127);
        std::vector<double> output;
        for (int block = 0; block < 16; ++block) {
            const std::vector<double> left = render(*synth);
            output.insert(output.end(), left.begin(), left.end());
        }
        EXPECT_EQ(synth->GetParam(kTonePercussive)->GetNormalized(), toneBefore);
        return output;
    };
    const std::vector<double> still = play(false, false);
    const std::vector<double> moved = play(true, false);
    // Without this the last comparison would pass even if the wheel did nothing at all.
    ASSERT_NE(moved, still);
    // Learned or not, the wheel gives bit-identical output, so learning it adds a binding without
    // taking over its usual effect.
    EXPECT_EQ(play(true, true), moved);
}

TEST_F(MidiLearn, AllNotesOffControllersAreNeverLearnedAndStillSilence) {
    // MIDI controllers 120 (All Sound Off) and 123 (All Notes Off), sent while learning is armed.
    for (const int controller : {120, 123}) {
        SCOPED_TRACE(controller);
        InstrumentPtr synth = makeReadyInstrument();
        synth->doMidiLearn(true);
        send(*synth, kNoteOn, 60, 100);
        render(*synth);
        ASSERT_TRUE(synth->anyKeyPressed());

        send(*synth, kControlChange, controller, 0);
        EXPECT_FALSE(synth->anyKeyPressed());
        // Each voice is checked, not only the key state, since a voice could still be held after
        // all keys were released.
        for (int v = 0; v < RZ::kNumVoices; ++v) EXPECT_FALSE(synth->voice(v).isHeld()) << v;
        // Still waiting for a controller: a control alone binds nothing.
        moveControl(*synth, kTonePercussive, 0.5);
        EXPECT_TRUE(synth->isLearning());
        EXPECT_TRUE(boundControllers(*synth).empty());
    }
}

// With learning armed, the captured controller is still copied to the output queue whenever Thru
// is on, and nothing is queued when it is off.
TEST_F(MidiLearn, MidiThruForwardsEvenTheControllerThatLearningTakes) {
    for (const bool thru : {true, false}) {
        SCOPED_TRACE(thru ? "MIDI Thru on" : "MIDI Thru off");
        InstrumentPtr synth = makeReadyInstrument();
        synth->midiThruOn = thru;
        synth->doMidiLearn(true);
        send(*synth, kControlChange, kLearnedController, 5);

        iplug::IMidiQueue& out = synth->midiOutput();
        ASSERT_EQ(out.ToDo(), thru ? 1 : 0);
        if (thru) {
            EXPECT_EQ(out.Peek().mStatus, kControlChange);
            EXPECT_EQ(out.Peek().mData1, kLearnedController);
            EXPECT_EQ(out.Peek().mData2, 5);
        }
        moveControl(*synth, kPercDecay, 0.5);
        // The forwarded controller still counts as half a binding, so the control move completes
        // it.
        EXPECT_EQ(synth->learnedParameter(kLearnedController), kPercDecay);
    }
}

TEST_F(MidiLearn, ProgramChangeRecallsUnlessIgnored) {
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "recalled");
        InstrumentPtr synth = makeReadyInstrument();
        // Program 3 holds the tone fully open, the sound playing now holds it closed.
        setParameter(*synth, kTonePercussive, 1.0);
        // Program 3 is filled with a serialized state taken while the tone is fully open; Clear
        // first so the chunk holds only that state, and marking it initialized makes it
        // recallable.
        iplug::IPreset& program = *synth->GetPreset(3);
        program.mChunk.Clear();
        ASSERT_TRUE(synth->SerializeState(program.mChunk));
        program.mInitialized = true;
        setParameter(*synth, kTonePercussive, 0.0);

        synth->ignoreProgramChangeOn = ignore;
        send(*synth, kProgramChange, 3, 0);

        // When ignored, the instrument stays on its starting program 0 and keeps the closed tone.
        EXPECT_EQ(synth->GetCurrentPresetIdx(), ignore ? 0 : 3);
        EXPECT_EQ(synth->GetParam(kTonePercussive)->GetNormalized(), ignore ? 0.0 : 1.0);
    }
}

}  // namespace
