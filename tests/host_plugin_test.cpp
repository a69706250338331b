// The plug-in as a DAW sees it: the module's exports, the factory and its class, an instance's
// buses, units, parameters, answers to the controller queries, and sound through the real bundle.

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/runloop.h"
#include "host/text.h"
#include "host_bundle.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "rz.param.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Proxy identifiers run in order from here: controller n is 65538 + n for n from 0 to 127, then
// channel aftertouch at 65666 (65538 + 128) and pitch bend at 65667 (65538 + 129), 130 in all.
constexpr ParamID kFirstControllerProxy = 65538;
constexpr ParamID kChannelAftertouchProxy = 65666;
constexpr ParamID kPitchBendProxy = 65667;
constexpr int32 kControllerProxies = 130;
// Instrument parameters come first in index order, so an index at or past kNumParams names a
// proxy.
constexpr int32 kExportedParameters = kNumParams + kControllerProxies;
// Program names are asked of this list identifier, although the unit info reports no program list
// at all.
constexpr ProgramListID kProgramNameList = 65537;
// The controller unit hangs under the root and the channel unit under it, and every proxy belongs
// to the channel unit.
constexpr UnitID kControllerUnit = 2;
constexpr UnitID kChannelUnit = 3;
constexpr int16 kMiddleC = 60;
// Filters at rest may leave a residue far below anything audible.
constexpr double kSilence = 1e-9;

// The limit of 128 matches the String128 fields the SDK structures hold names and titles in.
std::string Utf8(const char16* text) { return rzhost::toUtf8(text, 128); }

// The plugin must already be opened, as the controller pointer is dereferenced without a check.
IEditController& Controller(rzhost::Plugin& plugin) { return *plugin.controller(); }

// ---------------------------------------------------------------------------------------------
// Module and factory

TEST(HostModule, ExportsOnlyTheThreeEntryPoints) {
    // nm lists the symbols the library defines in its dynamic table; stderr is merged into the
    // pipe so an nm failure cannot pass silently and shows in pclose's status instead.
    const std::string command = "nm -D --defined-only '" + rzhost::Module::libraryPathOf(RZ_TEST_BUNDLE) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // Only lines of three fields count, such as an address, a type letter and a name; anything
        // shorter, like an error message, is skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) exported.insert(name);
    }
    // pclose answers the command's exit status, so a failed nm fails the test rather than giving
    // an empty set.
    ASSERT_EQ(pclose(pipe), 0);
    // Comparing sets makes both an extra exported symbol and a missing entry point fail, whatever
    // order nm prints them in.
    EXPECT_EQ(exported, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST_F(BundleTest, FactoryOffersOneInstrumentClass) {
    rzhost::FactoryInfo info;
    ASSERT_TRUE(factory->info(info).ok());
    EXPECT_EQ(info.vendor, "Wexbrook");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_TRUE(factory->hasVersion3());

    std::vector<rzhost::ClassEntry> classes;
    ASSERT_TRUE(factory->listClasses(classes).ok());
    ASSERT_EQ(classes.size(), 1u);
    const rzhost::ClassEntry& rz = classes[0];
    EXPECT_EQ(rz.category, "Audio Module Class");
    EXPECT_EQ(rz.subCategories, "Instrument|Synth");
    EXPECT_EQ(rz.name, "RZ");
    EXPECT_EQ(rz.vendor, "");
    EXPECT_EQ(rz.version, "1.0.2");
    EXPECT_EQ(rz.sdkVersion, "VST 3.7.3");
    EXPECT_EQ(rz.cardinality, PClassInfo::kManyInstances);
    // The flags are compared as a whole number, so any added or dropped class flag fails.
    EXPECT_EQ(rz.classFlags, 2u);
    // 0xF2AEE70D, 0x00DE4F4E, the maker "Wxbk" and the product "RZrz", each most significant byte first.
    const std::array<uint8, 16> expectedID = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                              'W',  'x',  'b',  'k',  'R',  'Z',  'r',  'z'};
    // All 16 bytes of the class identifier are compared in the order the factory reports them.
    EXPECT_EQ(std::memcmp(rz.cid, expectedID.data(), expectedID.size()), 0);
}

// Two instances fed the same calls, block by block in turn, give the same sound, bit for bit: each
// is a working instrument that shares nothing that the other could disturb.
TEST_F(BundleTest, EveryInstanceIsAWorkingInstrumentOfItsOwn) {
    rzhost::Plugin first, second;
    // Both instances are opened before either plays, so any state one could share with the other
    // exists for both.
    Open(first);
    Open(second);
    // The electric piano switch is turned on before the note, so the note has a section that
    // sounds.
    for (rzhost::Plugin* plugin : {&first, &second}) {
        plugin->parameterChange(kPercElectricPiano, 0, 1.0);
        plugin->noteOn(0, kMiddleC, 1.0f);
    }
    double peak = 0.0;
    for (int block = 0; block < 16; ++block) {
        // Blocks alternate between the two instances, so anything shared would make the second
        // block differ from the first.
        ASSERT_EQ(first.process(kBlock), kResultOk);
        ASSERT_EQ(second.process(kBlock), kResultOk);
        for (int32 channel = 0; channel < 2; ++channel) {
            const std::vector<double> a = first.outputChannel(channel);
            // Exact vector equality checks every sample bit for bit, not within a tolerance.
            ASSERT_EQ(a, second.outputChannel(channel)) << "block " << block;
            for (double sample : a) {
                ASSERT_TRUE(std::isfinite(sample));
                peak = std::max(peak, std::abs(sample));
            }
        }
    }
    // The lower bound shows the note is heard; the upper bound catches output that runs away.
    EXPECT_GT(peak, 1e-3);
    EXPECT_LT(peak, 4.0);
}

// The host's run loop, handed to the factory, drives the idle timer of every instance, those made
// before it arrived included; an instance's timer leaves the loop with the instance.
TEST_F(BundleTest, HostRunLoopFromTheFactoryContextDrivesIdleTimers) {
    IPtr<rzhost::RunLoop> loop = owned(new rzhost::RunLoop());
    rzhost::Plugin early, late;
    Open(early);
    // The loop is not yet the host's, so the early instance cannot have put its timer on it.
    EXPECT_EQ(loop->timerCount(), 0);

    host->setRunLoop(loop);
    // Handing the context to the factory after the fact must move the early instance's timer onto
    // the loop.
    ASSERT_EQ(factory->setHostContext(host), kResultOk);
    EXPECT_EQ(loop->timerCount(), 1);
    Open(late);
    EXPECT_EQ(loop->timerCount(), 2);

    constexpr rzhost::RunLoop::Milliseconds kTick = 20;
    // The counts take each timer's period as 20 ms: one tick fires each of the two timers once,
    // 100 ms fires each five times, 10 in all, and 19 ms fires none.
    EXPECT_EQ(loop->advance(kTick), 2);
    EXPECT_EQ(loop->advance(5 * kTick), 10);
    EXPECT_EQ(loop->advance(kTick - 1), 0);

    // Tearing down in the opposite order of opening shows each instance removes only its own
    // timer.
    late.teardown();
    EXPECT_EQ(loop->timerCount(), 1);
    early.teardown();
    EXPECT_EQ(loop->timerCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Buses and units

TEST_F(BundleTest, BusesAreOneStereoOutputAndMidiInAndOut) {
    rzhost::Plugin plugin;
    Open(plugin);
    IComponent& component = *plugin.component();
    // No audio input: the instrument makes sound only from MIDI.
    EXPECT_EQ(component.getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(component.getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(component.getBusCount(kEvent, kInput), 1);
    ASSERT_EQ(component.getBusCount(kEvent, kOutput), 1);

    struct Case {
        MediaType media;
        BusDirection direction;
        const char* name;
        int32 channels;
    };
    const Case cases[] = {
        {kAudio, kOutput, "Output", 2}, {kEvent, kInput, "MIDI Input", 1}, {kEvent, kOutput, "MIDI Output", 1}};
    // Each bus is checked for name, channel count, main type and being active by default.
    for (const Case& c : cases) {
        BusInfo bus{};
        ASSERT_EQ(component.getBusInfo(c.media, c.direction, 0, bus), kResultOk) << c.name;
        EXPECT_EQ(Utf8(bus.name), c.name);
        EXPECT_EQ(bus.channelCount, c.channels) << c.name;
        EXPECT_EQ(bus.busType, kMain) << c.name;
        EXPECT_EQ(bus.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive) << c.name;
    }
    SpeakerArrangement arrangement = 0;
    // The processor must agree with the bus info and report a plain stereo arrangement.
    ASSERT_EQ(plugin.processor()->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
}

TEST_F(BundleTest, UnitsAreRootThenControllersThenChannelOne) {
    rzhost::Plugin plugin;
    Open(plugin);
    FUnknownPtr<IUnitInfo> units(plugin.controller());
    ASSERT_TRUE(units);
    ASSERT_EQ(units->getUnitCount(), 3);
    struct Case {
        UnitID id;
        UnitID parent;
        const char* name;
    };
    const Case cases[] = {{kRootUnitId, kNoParentUnitId, "Root"},
                          {kControllerUnit, kRootUnitId, "MIDI CCs"},
                          {kChannelUnit, kControllerUnit, "CH1"}};
    // The loop index is both the unit index asked for and the row of the table, so the order root,
    // controllers, channel is part of what is checked.
    for (int32 i = 0; i < 3; ++i) {
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, cases[i].id);
        EXPECT_EQ(info.parentUnitId, cases[i].parent);
        EXPECT_EQ(Utf8(info.name), cases[i].name);
        // No unit carries a program list, in line with the program-list test below.
        EXPECT_EQ(info.programListId, kNoProgramListId);
    }
}

// ---------------------------------------------------------------------------------------------
// Exported parameters

bool IsSwitch(int index) {
    // Two-state parameters: each is expected to have one step and the list flag.
    static const std::set<int> kSwitches = {kOctaveUp,
                                            kPercSustain,
                                            kPercElectricPiano,
                                            kPercClavi,
                                            kPercPiano,
                                            kPercHarmonics,
                                            kPercTremolo,
                                            kEnsBrass,
                                            kEnsOrgan,
                                            kEnsVibratoOff,
                                            kEnsChorus,
                                            kEnsStrings1,
                                            kEnsStrings2,
                                            kEnsARVariable,
                                            kChorusPhasePercussive,
                                            kChorusPhaseEnsemble,
                                            kChorusPhaseXStereo};
    return kSwitches.count(index) > 0;
}

TEST_F(BundleTest, InstrumentParametersCarryTheirTableInformation) {
    // The default of every parameter as a normalised value, in index order.
    const double kDefaultNormalised[kNumParams] = {
        0.5, 0.5, 0.5, 0.5,  0.5,      0.5,      0.5,  0,    0.5,      0,    0.637793, 0.637793, 0,        0,
        0,   0,   0,   0,    0.428952, 0.5,      0,    0,    0,        0,    0,        0,        0,        0.1,
        0.1, 0,   0,   0.45, 0.5,      0.5,      0.25, 0.5,  0.5,      0.5,  0.5,      0.5,      0.583333, 0.5,
        0,   0.3, 0.3, 0.25, 0.35,     0.460435, 0.18, 0.09, 0.352136, 0.05, 1};
    rzhost::Plugin plugin;
    Open(plugin);
    ASSERT_EQ(plugin.parameterCount(), kExportedParameters);
    // Only instrument parameters are checked here; the proxies follow in the next test.
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        ParameterInfo info{};
        ASSERT_EQ(plugin.parameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_EQ(Utf8(info.units), "");
        EXPECT_EQ(Utf8(info.shortTitle), "");
        EXPECT_NEAR(info.defaultNormalizedValue, kDefaultNormalised[i], 1e-6);
        // ::kPitchBend names the instrument's parameter; without the qualifier it would clash with
        // Vst::kPitchBend, the MIDI controller number brought in by the using directive. Its 24
        // steps span -12 to 12, as the text test shows.
        const int32 expectedSteps = IsSwitch(i) ? 1 : i == ::kPitchBend ? 24 : 0;
        EXPECT_EQ(info.stepCount, expectedSteps);
        // Flags are compared exactly, so a parameter that gains any other flag fails.
        const int32 expectedFlags = ParameterInfo::kCanAutomate | (IsSwitch(i) ? ParameterInfo::kIsList : 0);
        EXPECT_EQ(info.flags, expectedFlags);
    }
    struct Title {
        ParamID id;
        const char* title;
    };
    const Title titles[] = {{kVolumePercussive, "Volume Percussive"},
                            {kToneEnsemble, "Tone Ensemble"},
                            {kEnsVibratoOff, "Ens: Vibrato Off"},
                            {::kPitchBend, "Pitch Bend"},
                            {kChorusPhaseXStereo, "Chorus Phase X-Stereo"}};
    for (const Title& t : titles) {
        ParameterInfo info{};
        ASSERT_EQ(plugin.parameterInfo(static_cast<int32>(t.id), info), kResultOk);
        EXPECT_EQ(Utf8(info.title), t.title);
    }
}

TEST_F(BundleTest, ControllerProxiesFollowTheInstrumentParameters) {
    rzhost::Plugin plugin;
    Open(plugin);
    std::vector<std::string> titles;
    for (int32 i = 0; i < kControllerProxies; ++i) {
        SCOPED_TRACE(i);
        ParameterInfo info{};
        // Proxies follow the instrument parameters directly, so proxy i sits at index kNumParams +
        // i.
        ASSERT_EQ(plugin.parameterInfo(kNumParams + i, info), kResultOk);
        EXPECT_EQ(info.id, kFirstControllerProxy + static_cast<ParamID>(i));
        EXPECT_EQ(info.unitId, kChannelUnit);
        // Flags of 0 mean the proxies are not automatable and not lists.
        EXPECT_EQ(info.flags, 0);
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(Utf8(info.units), "");
        // Pitch bend rests at its centre, 0.5; every other controller rests at 0.
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, info.id == kPitchBendProxy ? 0.5 : 0.0);
        titles.push_back(Utf8(info.title));
    }

    struct Title {
        int32 number;
        const char* title;
    };
    // The expected titles are compared verbatim, including the trailing space of "Sostenuto ".
    const Title expected[] = {{0, "BankSel.MSB"}, {3, "Contr. 3"},     {7, "MainVolume"},   {64, "Damper Ped"},
                              {66, "Sostenuto "}, {120, "Contr. 120"}, {127, "PolyModeOn"}, {128, "Channel Aftertouch"},
                              {129, "Pitch Bend"}};
    for (const Title& t : expected) EXPECT_EQ(titles[t.number], t.title) << t.number;
    // The SDK's channel aftertouch controller number lands on the aftertouch proxy, so proxy
    // identifiers are the first proxy plus the SDK's controller number.
    EXPECT_EQ(kFirstControllerProxy + Vst::kAfterTouch, kChannelAftertouchProxy);
}

TEST_F(BundleTest, ParametersConvertBetweenValueAndText) {
    rzhost::Plugin plugin;
    Open(plugin);
    IEditController& controller = Controller(plugin);
    // The normalised value of the 5000 default is used below both as input and as the expected
    // round-trip result.
    const double toneDefault = controller.plainParamToNormalized(kToneEnsemble, 5000.0);
    EXPECT_NEAR(toneDefault, 0.637793, 1e-6);

    struct Case {
        ParamID id;
        double normalised;
        const char* text;
    };
    const Case toText[] = {{kToneEnsemble, toneDefault, "5000"},
                           {kToneEnsemble, 1.0, "12000"},
                           {kVolumePercussive, 0.0, "-oo"},
                           {kVolumePercussive, 1.0, "6.0"},
                           {kPanPercussive, 0.0, "100:0"},
                           {kEnsVibratoOff, 1.0, "Off"},
                           {kEnsVibratoOff, 0.0, "On"},
                           {kOctaveUp, 1.0, "On"},
                           {kBrassFc, 0.5, "904"},
                           {::kPitchBend, 0.0, "-12"}};
    // Each case formats one normalised value through the controller and compares the text exactly.
    for (const Case& c : toText) {
        String128 text{};
        ASSERT_EQ(controller.getParamStringByValue(c.id, c.normalised, text), kResultOk) << c.id;
        EXPECT_EQ(Utf8(text), c.text) << c.id << " at " << c.normalised;
    }

    // Text back to a value; and stepped parameters round to their steps.
    ParamValue value = -1.0;
    std::array<char16, 128> text{};
    // The host's text goes in as UTF-16, as a DAW would pass it.
    rzhost::toUtf16("5000", text.data(), text.size());
    ASSERT_EQ(controller.getParamValueByString(kToneEnsemble, text.data(), value), kResultOk);
    EXPECT_NEAR(value, toneDefault, 1e-9);
    rzhost::toUtf16("Off", text.data(), text.size());
    ASSERT_EQ(controller.getParamValueByString(kEnsVibratoOff, text.data(), value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 1.0);
    // With 24 steps, 0.52 times 24 is 12.48, which rounds to step 12, and -12 + 12 gives 0; 1.0
    // gives step 24, or 12.
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(::kPitchBend, 0.52), 0.0);
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(::kPitchBend, 1.0), 12.0);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(kVolumePercussive, 5.0), 1.0) << "clamped";
}

TEST_F(BundleTest, SetParamNormalizedAcceptsExportedParametersOnly) {
    rzhost::Plugin plugin;
    Open(plugin);
    // Both an instrument parameter and a proxy accept a value and read it back unchanged.
    EXPECT_EQ(plugin.setParamNormalized(kVolumeEnsemble, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(plugin.getParamNormalized(kVolumeEnsemble), 0.25);
    EXPECT_EQ(plugin.setParamNormalized(kPitchBendProxy, 0.75), kResultOk);
    EXPECT_DOUBLE_EQ(plugin.getParamNormalized(kPitchBendProxy), 0.75);
    // The refused identifiers are one past the last instrument parameter, the two below the first
    // proxy (65536 and 65537), and one past the pitch-bend proxy; each reads back as 0.
    for (ParamID unknown : {ParamID(kNumParams), ParamID(65536), ParamID(65537), kPitchBendProxy + 1}) {
        EXPECT_NE(plugin.setParamNormalized(unknown, 0.5), kResultOk) << unknown;
        EXPECT_DOUBLE_EQ(plugin.getParamNormalized(unknown), 0.0) << unknown;
    }
}

// A host asking for an index past the end gets a refusal, not an exception thrown into it.
TEST_F(BundleTest, IndicesOutsideTheParametersAndUnitsAreRefused) {
    rzhost::Plugin plugin;
    Open(plugin);
    FUnknownPtr<IUnitInfo> units(plugin.controller());
    ASSERT_TRUE(units);
    // -1, one past the last exported parameter and a very large index must each be refused with
    // kResultFalse.
    for (int32 index : {-1, kExportedParameters, 1 << 30}) {
        ParameterInfo parameter{};
        EXPECT_EQ(plugin.parameterInfo(index, parameter), kResultFalse) << index;
    }
    // There are three units, so index 3 is the first one past the end.
    for (int32 index : {-1, 3, 1 << 30}) {
        UnitInfo unit{};
        EXPECT_EQ(units->getUnitInfo(index, unit), kResultFalse) << index;
    }
}

// ---------------------------------------------------------------------------------------------
// Processor and controller answers

TEST_F(BundleTest, BusArrangementsAcceptOnlyOneStereoOutputUnlessTheHostIsArdourOrMixbus) {
    struct Case {
        const char* hostName;
        std::vector<SpeakerArrangement> inputs, outputs;
        tresult expected;
    };
    // Only the first case is a plain stereo output; the other default-host cases must be refused,
    // while the two named hosts get any arrangement accepted.
    const Case cases[] = {
        {"RZ Test Host", {}, {SpeakerArr::kStereo}, kResultOk},
        {"RZ Test Host", {}, {SpeakerArr::kMono}, kResultFalse},
        {"RZ Test Host", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
        {"RZ Test Host", {}, {SpeakerArr::kStereo, SpeakerArr::kStereo}, kResultFalse},
        {"Ardour", {}, {SpeakerArr::kMono}, kResultOk},
        {"Mixbus", {SpeakerArr::kStereo}, {SpeakerArr::k51}, kResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostName);
        // The name is set before the instance is initialised with this host context, so each case
        // needs a new instance.
        host->setName(c.hostName);
        rzhost::Plugin plugin;
        ASSERT_TRUE(plugin.create(*factory, 0).ok());
        ASSERT_EQ(plugin.initialize(host), kResultOk);
        EXPECT_EQ(plugin.setBusArrangements(c.inputs, c.outputs), c.expected);
        // Whatever was asked, the plug-in keeps its one stereo output and plays into it.
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(plugin.processor()->getBusArrangement(kOutput, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, SpeakerArr::kStereo);
        // After the arrangement request the instance is brought up as usual and must still play a
        // note into its stereo output.
        ActivateBuses(plugin);
        ASSERT_EQ(plugin.setupProcessing(kSampleRate, kBlock, 32), kResultOk);
        ASSERT_EQ(plugin.setActive(true), kResultOk);
        ASSERT_EQ(plugin.setProcessing(true), kResultOk);
        plugin.parameterChange(kPercElectricPiano, 0, 1.0);
        plugin.noteOn(0, kMiddleC, 1.0f);
        EXPECT_GT(Peak(plugin), 1e-3);
    }
}

TEST_F(BundleTest, MidiControllersMapToTheirProxiesOnTheFirstChannelOnly) {
    rzhost::Plugin plugin;
    Open(plugin);
    struct Case {
        int32 bus;
        int16 channel;
        CtrlNumber controller;
        tresult expected;
        ParamID id;
    };
    // The proxy identifier is the first proxy plus the controller number: volume, controller 7,
    // gives 65538 + 7 = 65545.
    const Case cases[] = {
        {0, 0, kCtrlVolume, kResultOk, 65545},
        {0, 0, kCtrlBankSelectMSB, kResultOk, kFirstControllerProxy},
        {0, 0, kAfterTouch, kResultOk, kChannelAftertouchProxy},
        {0, 0, Vst::kPitchBend, kResultOk, kPitchBendProxy},
        {0, 1, kCtrlVolume, kResultFalse, 0},
        {0, 15, kCtrlVolume, kResultFalse, 0},
        {1, 0, kCtrlVolume, kResultFalse, 0},
        // Controllers with no proxy parameter have no assignment: their identifiers would name
        // no parameter and would be read as controllers of another channel.
        {0, 0, kCtrlProgramChange, kResultFalse, 0},
        {0, 0, kCtrlPolyPressure, kResultFalse, 0},
        {0, 0, kCtrlQuarterFrame, kResultFalse, 0},
        {0, 0, -1, kResultFalse, 0},
    };
    for (const Case& c : cases) {
        ParamID id = 0;
        EXPECT_EQ(plugin.midiControllerAssignment(c.bus, c.channel, c.controller, id), c.expected)
            << "bus " << c.bus << " channel " << c.channel << " controller " << c.controller;
        // The identifier is only meaningful when the assignment succeeded.
        if (c.expected == kResultOk) {
            EXPECT_EQ(id, c.id) << c.controller;
        }
    }
}

// The 64 programs are not offered as a program list, only their names through list 65537.
TEST_F(BundleTest, ProgramsAreNamedButNotOfferedAsAProgramList) {
    rzhost::Plugin plugin;
    Open(plugin);
    FUnknownPtr<IUnitInfo> units(plugin.controller());
    ASSERT_TRUE(units);
    // No program lists are offered, and asking for list 0 fails.
    EXPECT_EQ(units->getProgramListCount(), 0);
    ProgramListInfo list{};
    EXPECT_NE(units->getProgramListInfo(0, list), kResultOk);

    std::string name;
    // The first and last of the 64 programs must have names.
    for (int32 program : {0, 63}) {
        ASSERT_EQ(plugin.programName(kProgramNameList, program, name), kResultOk) << program;
        EXPECT_FALSE(name.empty()) << program;
    }
    // Program indices outside 0 to 63 succeed but yield an empty name rather than an error.
    for (int32 outside : {-1, 64}) {
        ASSERT_EQ(plugin.programName(kProgramNameList, outside, name), kResultOk) << outside;
        EXPECT_EQ(name, "") << outside;
    }
    // Any list identifier other than the names list is refused.
    EXPECT_NE(plugin.programName(kNoProgramListId, 0, name), kResultOk);
    EXPECT_NE(plugin.programName(kProgramNameList + 1, 0, name), kResultOk);
}

// A VST 3 host has no event for a MIDI program change. It could only pass one on as a parameter:
// the one flagged as program change, or the one assigned to the program-change controller. The
// instrument exports neither, so its programs change through state (see the state tests) and
// its editor, never through host MIDI.
TEST_F(BundleTest, HostMidiHasNoWayToChangeTheProgram) {
    rzhost::Plugin plugin;
    Open(plugin);
    // All exported parameters are checked, the proxies included.
    for (int32 i = 0; i < plugin.parameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(plugin.parameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.flags & ParameterInfo::kIsProgramChange, 0) << info.id;
    }
    // All 16 MIDI channels are checked, not just the first one that has proxies.
    for (int16 channel = 0; channel < 16; ++channel) {
        ParamID id = 0;
        EXPECT_NE(plugin.midiControllerAssignment(0, channel, kCtrlProgramChange, id), kResultOk) << channel;
    }
}

TEST_F(BundleTest, ReportsNoLatencyNoTailAndOffersItsEditorOnlyAsAnEditor) {
    rzhost::Plugin plugin;
    Open(plugin);
    // Zero latency and zero tail tell the host it needs no delay compensation and no extra
    // processing after input stops.
    EXPECT_EQ(plugin.processor()->getLatencySamples(), 0u);
    EXPECT_EQ(plugin.processor()->getTailSamples(), 0u);
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin.processor()->canProcessSampleSize(kSample64), kResultTrue);
    // The "editor" view type is the SDK's kEditor; the caller owns the returned reference, hence
    // the release below.
    IPlugView* editor = plugin.controller()->createView("editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    // Only X11 embedding is offered; a macOS view type is not.
    EXPECT_NE(editor->isPlatformTypeSupported("NSView"), kResultTrue);
    editor->release();
    // Any other view type yields no view.
    EXPECT_EQ(plugin.controller()->createView("other"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Sound

class BundleSoundTest : public BundleTest, public ::testing::WithParamInterface<int32> {};

TEST_P(BundleSoundTest, PlayedNoteSoundsUntilAutomationSilencesItsSection) {
    rzhost::Plugin plugin;
    // The parameter is the sample size in bits, 32 or 64, so the same checks cover both processing
    // paths.
    Open(plugin, GetParam());
    EXPECT_LT(Peak(plugin, 2), kSilence) << "silent before any note";

    // The switch is turned on first so the note has a sounding section.
    plugin.parameterChange(kPercElectricPiano, 0, 1.0);
    plugin.noteOn(0, kMiddleC, 1.0f);
    const double playing = Peak(plugin, 4);
    EXPECT_GT(playing, 1e-3);

    // The last point of a queue applies to the whole block, before the block's notes.
    plugin.parameterChange(kVolumePercussive, 0, 0.8);
    // Two points in one queue: the last, 0.0 at offset 100, must govern the whole block, so the
    // block is silent although the first point is 0.8.
    plugin.parameterChange(kVolumePercussive, 100, 0.0);
    EXPECT_LT(Peak(plugin, 4), kSilence);
    // A second note, seven semitones up at offset 10, must stay silent because the volume applies
    // before the block's notes.
    plugin.noteOn(10, kMiddleC + 7, 1.0f);
    EXPECT_LT(Peak(plugin, 4), kSilence) << "a new note on the silenced section";

    // Restoring the volume brings the held notes back, showing the silence came from the volume
    // and not from ended notes.
    plugin.parameterChange(kVolumePercussive, 0, 0.5);
    EXPECT_GT(Peak(plugin, 4), 1e-3);
}

// Test names get the sample size as a suffix, such as 32Bit and 64Bit.
INSTANTIATE_TEST_SUITE_P(SampleSizes, BundleSoundTest, ::testing::Values(32, 64),
                         [](const ::testing::TestParamInfo<int32>& info) {
                             return std::to_string(info.param) + "Bit";
                         });

// The pitch-bend proxy reaches the instrument as MIDI: a bent note differs from a straight one,
// and the centre value changes nothing.
TEST_F(BundleTest, ControllerProxyDeliversPitchBend) {
    // Each render uses a new instance, so the results depend only on the bend value passed in.
    auto render = [this](double bend) {
        rzhost::Plugin plugin;
        Open(plugin);
        plugin.parameterChange(kPercElectricPiano, 0, 1.0);
        // The bend is set at offset 0 of the same block the note starts in.
        plugin.parameterChange(kPitchBendProxy, 0, bend);
        plugin.noteOn(0, kMiddleC, 1.0f);
        std::vector<double> left;
        for (int block = 0; block < 4; ++block) {
            plugin.process(kBlock);
            const std::vector<double> samples = plugin.outputChannel(0);
            left.insert(left.end(), samples.begin(), samples.end());
        }
        return left;
    };
    const std::vector<double> straight = render(0.5);
    ASSERT_FALSE(straight.empty());
    // Rendering the centre value twice gives identical output, so the difference at 1.0 comes from
    // the bend and not from run-to-run variation.
    EXPECT_EQ(render(0.5), straight);
    EXPECT_NE(render(1.0), straight);
}

}  // namespace
