// A bounded soak through the built bundle: instances created and destroyed, several alive at once,
// driven by random host calls in the order a DAW makes them (valid and invalid arguments alike),
// random automation, MIDI storms, sample rates from 8 to 192 kHz, blocks of 1 to 4096 frames in
// 32 and 64 bits. Nothing may crash, and the output must stay finite and bounded. Also: two
// instances at different sample rates in one process sound exactly as each does alone, and the
// controller refuses a NaN value.
//
// The soak runs for RZ_SOAK_SECONDS seconds (60 when unset) in episodes, each from a seed of its
// own: the first from RZ_SOAK_SEED (a fixed seed when unset), the next ones counting up. A failure
// names its episode's seed; RZ_SOAK_SEED=<that seed> RZ_SOAK_SECONDS=1 plays that episode again,
// call for call, since everything runs on one thread.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host_bundle.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "rz.param.h"

using namespace Steinberg;

namespace {

constexpr double kDefaultSoakSeconds = 60.0;
constexpr std::uint64_t kDefaultSeed = 20240611;
constexpr int kSlots = 3;
constexpr int kStepsPerEpisode = 160;
constexpr int32 kLongestBlock = 4096;
constexpr int kStatesKept = 8;
constexpr int kEventCapacity = rzhost::EventList::kDefaultCapacity;
constexpr Vst::ParamID kBypassId = 65536;
constexpr Vst::ParamID kFirstControllerProxy = 65538;
constexpr Vst::ParamID kExportedProxies = 130;
constexpr int kMidiChannels = 16;
// A stable engine sums bounded sources through stable filters, so its output has a fixed ceiling;
// a filter that turns unstable or a value that runs away grows past any ceiling within a few
// samples. Driven as hard as we could (every register and volume at its maximum, both sections
// panned to one side, 64 voices at full velocity) it peaked near 48, and the soak's random
// settings near 57: this bound is a little over twice that.
constexpr double kOutputBound = 128.0;

double Env(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && value > 0.0 ? value : fallback;
}

std::uint64_t FirstSeed() {
    const char* text = std::getenv("RZ_SOAK_SEED");
    return text && *text ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

class HostSoak : public BundleTest {
protected:
    class Episode;
};

// One episode of random host calls on up to kSlots instances, from one seed.
class HostSoak::Episode {
public:
    Episode(std::uint64_t seed, const rzhost::Factory& factory, Steinberg::FUnknown* host)
        : random(seed), factory(factory), host(host) {
        for (auto& byte : junk) byte = static_cast<uint8>(random());
    }

    // Runs the episode's steps and tears every instance down; the loudest sample it heard.
    double Run() {
        for (int step = 0; step < kStepsPerEpisode && !::testing::Test::HasFatalFailure(); ++step) {
            Slot& slot = slots[Pick(kSlots)];
            SCOPED_TRACE("step " + std::to_string(step));
            if (!slot.plugin)
                Create(slot);
            else
                Act(slot);
        }
        for (Slot& slot : slots) Destroy(slot);
        return loudest;
    }

private:
    enum class Stage { Initialized, SetUp, Active, Processing };
    struct Slot {
        std::unique_ptr<rzhost::Plugin> plugin;
        Stage stage = Stage::Initialized;
        double sampleRate = 0.0;
    };

    int Pick(int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    double Unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }

    void Create(Slot& slot) {
        slot.plugin = std::make_unique<rzhost::Plugin>();
        ASSERT_TRUE(slot.plugin->create(factory, 0).ok());
        ASSERT_EQ(slot.plugin->initialize(host), kResultOk);
        ASSERT_EQ(slot.plugin->setComponentHandler(), kResultOk);
        ActivateBuses(*slot.plugin);
        slot.stage = Stage::Initialized;
    }

    void Destroy(Slot& slot) {
        if (!slot.plugin) return;
        slot.plugin->teardown();
        slot.plugin.reset();
    }

    // One call that a DAW may make in the slot's stage.
    void Act(Slot& slot) {
        rzhost::Plugin& plugin = *slot.plugin;
        const int roll = Pick(100);
        if (roll < 4) return Destroy(slot);
        if (roll < 14) return SetParameter(plugin);
        if (roll < 20) return SaveState(plugin);
        if (roll < 26) return RestoreState(plugin);
        switch (slot.stage) {
            case Stage::Initialized:
            case Stage::SetUp:
                if (roll < 34) return ArrangeBuses(plugin);
                if (roll < 42) return ActivateBus(plugin);
                if (roll < 70 || slot.stage == Stage::Initialized) return SetUpProcessing(slot);
                ASSERT_EQ(plugin.setActive(true), kResultOk);
                slot.stage = Stage::Active;
                return;
            case Stage::Active:
                if (roll < 40) {
                    ASSERT_EQ(plugin.setActive(false), kResultOk);
                    slot.stage = Stage::SetUp;
                    return;
                }
                ASSERT_EQ(plugin.setProcessing(true), kResultOk);
                slot.stage = Stage::Processing;
                return;
            case Stage::Processing:
                if (roll < 34) {
                    ASSERT_EQ(plugin.setProcessing(false), kResultOk);
                    slot.stage = Stage::Active;
                    return;
                }
                for (int blocks = 1 + Pick(12); blocks > 0 && !::testing::Test::HasFatalFailure(); --blocks)
                    ProcessBlock(slot);
                return;
        }
    }

    double AnyValue() {
        constexpr double kInf = std::numeric_limits<double>::infinity();
        const double odd[] = {0.0, 1.0, std::nan(""), kInf, -kInf, -0.5, 1.5, 1e300, -1e-300};
        return Chance(70) ? Unit() : odd[Pick(static_cast<int>(std::size(odd)))];
    }

    Vst::ParamID AnyParameterId() {
        const Vst::ParamID odd[] = {kNumParams, 1000,      kBypassId, 65537, kFirstControllerProxy + kExportedProxies,
                                    0x7FFFFFFF, 0xFFFFFFFF};
        switch (Pick(4)) {
            case 0:
            case 1:
                return static_cast<Vst::ParamID>(Pick(kNumParams));
            case 2:
                return kFirstControllerProxy + static_cast<Vst::ParamID>(Pick(kExportedProxies * kMidiChannels));
            default:
                return odd[Pick(static_cast<int>(std::size(odd)))];
        }
    }

    static bool Exported(Vst::ParamID id) {
        return id < static_cast<Vst::ParamID>(kNumParams) ||
               (id >= kFirstControllerProxy && id < kFirstControllerProxy + kExportedProxies);
    }

    void SetParameter(rzhost::Plugin& plugin) {
        const Vst::ParamID id = AnyParameterId();
        const double value = AnyValue();
        EXPECT_EQ(plugin.setParamNormalized(id, value), Exported(id) && !std::isnan(value) ? kResultOk : kResultFalse)
            << "id " << id << " value " << value;
        if (id < static_cast<Vst::ParamID>(kNumParams)) {
            const double stored = plugin.getParamNormalized(id);
            EXPECT_TRUE(stored >= 0.0 && stored <= 1.0) << "id " << id << " set to " << value << " holds " << stored;
        }
    }

    void SaveState(rzhost::Plugin& plugin) {
        std::vector<char> state;
        ASSERT_EQ(plugin.getState(state), kResultOk);
        ASSERT_FALSE(state.empty());
        if (states.size() < kStatesKept)
            states.push_back(std::move(state));
        else
            states[static_cast<size_t>(Pick(kStatesKept))] = std::move(state);
    }

    // A saved state whole, cut short, with bytes changed, or random bytes; only a whole one must
    // be taken.
    void RestoreState(rzhost::Plugin& plugin) {
        if (states.empty() || Chance(20)) {
            std::vector<char> noise(static_cast<size_t>(Pick(600)));
            for (char& byte : noise) byte = static_cast<char>(random());
            plugin.setState(noise);
            return;
        }
        std::vector<char> state = states[static_cast<size_t>(Pick(static_cast<int>(states.size())))];
        switch (Pick(3)) {
            case 0:
                ASSERT_EQ(plugin.setState(state), kResultOk);
                return;
            case 1:
                state.resize(static_cast<size_t>(Pick(static_cast<int>(state.size()))));
                break;
            default:
                for (int n = 1 + Pick(8); n > 0; --n)
                    state[static_cast<size_t>(Pick(static_cast<int>(state.size())))] = static_cast<char>(random());
        }
        plugin.setState(state);
    }

    void ArrangeBuses(rzhost::Plugin& plugin) {
        using namespace Vst::SpeakerArr;
        struct Request {
            std::vector<Vst::SpeakerArrangement> inputs, outputs;
            bool accepted;
        };
        const Request requests[] = {
            {{}, {kStereo}, true},           {{}, {kMono}, false}, {{}, {}, false}, {{kStereo}, {kStereo}, false},
            {{}, {kStereo, kStereo}, false}, {{}, {k51}, false}};
        const Request& request = requests[Pick(static_cast<int>(std::size(requests)))];
        EXPECT_EQ(plugin.setBusArrangements(request.inputs, request.outputs),
                  request.accepted ? kResultTrue : kResultFalse);
    }

    void ActivateBus(rzhost::Plugin& plugin) {
        const Vst::MediaType media = Chance(50) ? Vst::kAudio : Vst::kEvent;
        const Vst::BusDirection direction = Chance(70) ? Vst::kOutput : Vst::kInput;
        plugin.component()->activateBus(media, direction, Pick(4) - 1, Chance(70));
    }

    void SetUpProcessing(Slot& slot) {
        const double rates[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
        const double rate =
            Chance(70) ? rates[Pick(static_cast<int>(std::size(rates)))] : 8000.0 + Unit() * (192000.0 - 8000.0);
        const int32 maxBlock = static_cast<int32>(std::exp2(Unit() * 12.0));
        if (Chance(5)) {
            // A sample size the plug-in cannot process is refused.
            Vst::ProcessSetup setup{Vst::kRealtime, 7, maxBlock, rate};
            EXPECT_EQ(slot.plugin->processor()->setupProcessing(setup), kResultFalse);
            return;
        }
        const int32 bits = Chance(50) ? 32 : 64;
        ASSERT_EQ(slot.plugin->setupProcessing(rate, maxBlock, bits, kLongestBlock,
                                               Chance(20) ? Vst::kOffline : Vst::kRealtime),
                  kResultOk);
        slot.sampleRate = rate;
        slot.stage = Stage::SetUp;
    }

    // A block of 1 to 4096 frames, often longer than announced, with random automation and, in
    // some blocks, a MIDI storm.
    void ProcessBlock(Slot& slot) {
        rzhost::Plugin& plugin = *slot.plugin;
        rzhost::ProcessBuffers& buffers = *plugin.buffers();
        const int32 frames = Chance(10) ? 1 + Pick(8) : static_cast<int32>(1 + Unit() * (kLongestBlock - 1));
        QueueAutomation(buffers, frames);
        const int events = Chance(25) ? 200 + Pick(kEventCapacity - 200) : Pick(12);
        for (int i = 0; i < events; ++i) QueueEvent(buffers, frames);
        ASSERT_EQ(plugin.process(frames), kResultOk);
        for (int32 c = 0; c < buffers.channelCount(); ++c)
            for (int32 i = 0; i < frames; ++i) {
                const double sample = buffers.sample(c, i);
                ASSERT_TRUE(std::isfinite(sample) && std::abs(sample) <= kOutputBound)
                    << "sample " << sample << " at frame " << i << " of " << frames << ", channel " << c << ", "
                    << slot.sampleRate << " Hz, " << (buffers.is64Bit() ? 64 : 32) << " bits";
                loudest = std::max(loudest, std::abs(sample));
            }
    }

    int32 AnyOffset(int32 frames) {
        if (Chance(95)) return static_cast<int32>(Pick(frames));
        const int32 odd[] = {
            -1, -1000, frames, frames + 4096, std::numeric_limits<int32>::max(), std::numeric_limits<int32>::min()};
        return odd[Pick(static_cast<int>(std::size(odd)))];
    }

    void QueueAutomation(rzhost::ProcessBuffers& buffers, int32 frames) {
        for (int n = Pick(40); n > 0; --n) {
            const Vst::ParamID id = AnyParameterId();
            for (int points = 1 + Pick(4); points > 0; --points)
                buffers.inputChanges().addChange(id, AnyOffset(frames), AnyValue());
        }
    }

    // Notes, pressure, SysEx and events of no known type, with channels, pitches and velocities
    // in and out of range.
    void QueueEvent(rzhost::ProcessBuffers& buffers, int32 frames) {
        Vst::Event e{};
        e.busIndex = Chance(95) ? 0 : Pick(3);
        e.sampleOffset = AnyOffset(frames);
        const int16 channel = static_cast<int16>(Chance(90) ? Pick(kMidiChannels) : Pick(400) - 200);
        const int16 pitch = static_cast<int16>(Chance(90) ? Pick(128) : Pick(2000) - 1000);
        const float velocity = static_cast<float>(AnyValue());
        switch (Pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn = {channel, pitch, 0.f, velocity, 0, -1};
                break;
            case 4:
            case 5:
            case 6:
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff = {channel, pitch, velocity, -1, 0.f};
                break;
            case 7:
                e.type = Vst::Event::kPolyPressureEvent;
                e.polyPressure = {channel, pitch, velocity, -1};
                break;
            case 8:
                e.type = Vst::Event::kDataEvent;
                e.data = {static_cast<uint32>(Pick(static_cast<int>(sizeof junk))), Vst::DataEvent::kMidiSysEx, junk};
                break;
            default:
                e.type = static_cast<uint16>(Chance(50) ? Vst::Event::kLegacyMIDICCOutEvent : 4 + Pick(100));
                e.midiCCOut = {static_cast<uint8>(random()), static_cast<int8>(channel), static_cast<int8>(random()),
                               static_cast<int8>(random())};
        }
        buffers.inputEvents().addEvent(e);
    }

    std::mt19937_64 random;
    const rzhost::Factory& factory;
    Steinberg::FUnknown* host;
    Slot slots[kSlots];
    std::vector<std::vector<char>> states;
    uint8 junk[1024];
    double loudest = 0.0;
};

// The controller refuses NaN and keeps the value it had; infinities are the ends of the range.
TEST_F(BundleTest, ControllerRefusesNotANumber) {
    rzhost::Plugin plugin;
    Open(plugin);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        tresult result;
        double held;
    };
    const Case cases[] = {
        {0.25, kResultOk, 0.25}, {std::nan(""), kResultFalse, 0.25}, {kInf, kResultOk, 1.0}, {-kInf, kResultOk, 0.0}};
    for (Vst::ParamID id : {Vst::ParamID(kVolumeEnsemble), kFirstControllerProxy + 1})
        for (const Case& c : cases) {
            EXPECT_EQ(plugin.setParamNormalized(id, c.value), c.result) << id << " " << c.value;
            EXPECT_EQ(plugin.getParamNormalized(id), c.held) << id << " " << c.value;
        }
}

// Two instances at different sample rates in one process, given the same calls block by block in
// turn, sound exactly as each does alone: nothing that depends on the rate is shared between them.
TEST_F(BundleTest, InstancesAtTwoRatesSoundAsEachDoesAlone) {
    constexpr double kRates[] = {44100.0, 96000.0};
    constexpr int kBlocks = 48;
    auto open = [&](rzhost::Plugin& plugin, double rate) {
        ASSERT_TRUE(plugin.create(*factory, 0).ok());
        ASSERT_EQ(plugin.initialize(host), kResultOk);
        ActivateBuses(plugin);
        ASSERT_EQ(plugin.setupProcessing(rate, kBlock, 64), kResultOk);
        ASSERT_EQ(plugin.setActive(true), kResultOk);
        ASSERT_EQ(plugin.setProcessing(true), kResultOk);
    };
    // The same notes and automation for both: brass and strings with vibrato and chorus, whose
    // filters, LFOs and pitches all depend on the rate.
    auto play = [](rzhost::Plugin& plugin, int block, std::vector<double>& out) {
        if (block == 0) {
            for (Vst::ParamID p : {kEnsBrass, kEnsStrings1, kPercPiano, kChorusPhaseEnsemble, kChorusPhasePercussive})
                plugin.parameterChange(p, 0, 1.0);
            for (int16 key : {48, 55, 64, 71}) plugin.noteOn(17, key, 0.9f);
        }
        if (block == 20) {
            plugin.parameterChange(kBrassFc, 100, 0.8);
            plugin.parameterChange(kFirstControllerProxy + 129, 300, 0.8);  // pitch bend
            plugin.noteOff(5, 55);
        }
        ASSERT_EQ(plugin.process(kBlock), kResultOk);
        for (int32 c = 0; c < 2; ++c)
            for (double sample : plugin.outputChannel(c)) out.push_back(sample);
    };
    std::vector<double> alone[2], together[2];
    for (int i = 0; i < 2; ++i) {
        rzhost::Plugin plugin;
        open(plugin, kRates[i]);
        for (int block = 0; block < kBlocks; ++block) play(plugin, block, alone[i]);
    }
    rzhost::Plugin both[2];
    for (int i = 0; i < 2; ++i) open(both[i], kRates[i]);
    for (int block = 0; block < kBlocks; ++block)
        for (int i = 0; i < 2; ++i) play(both[i], block, together[i]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::any_of(alone[i].begin(), alone[i].end(), [](double s) { return std::abs(s) > 0.01; }))
            << kRates[i] << " Hz is heard";
        EXPECT_TRUE(together[i] == alone[i]) << kRates[i] << " Hz differs beside the other rate";
    }
    EXPECT_FALSE(alone[0] == alone[1]);
}

TEST_F(HostSoak, RandomHostCallsNeverCrashAndKeepTheOutputFiniteAndBounded) {
    const double seconds = Env("RZ_SOAK_SECONDS", kDefaultSoakSeconds);
    const std::uint64_t first = FirstSeed();
    std::printf("soak: %.0f s from seed %llu\n", seconds, static_cast<unsigned long long>(first));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t seed = first;
    double loudest = 0.0;
    do {
        SCOPED_TRACE("episode seed " + std::to_string(seed) + " (RZ_SOAK_SEED=" + std::to_string(seed) +
                     " RZ_SOAK_SECONDS=1 plays it again)");
        loudest = std::max(loudest, Episode(seed, *factory, host).Run());
        ++seed;
    } while (!HasFailure() && std::chrono::steady_clock::now() < deadline);
    std::printf("soak: %llu episodes, loudest sample %.3f\n", static_cast<unsigned long long>(seed - first), loudest);
    EXPECT_GT(loudest, 0.01) << "the soak was heard";
}

}  // namespace
