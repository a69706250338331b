// MIDI learn and MIDI Thru as a host sees them: the built bundle loaded through its exported entry
// points, with the per-user configuration file prepared in a fresh home before the instance exists.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config_home.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/runloop.h"

namespace {

using namespace Steinberg;

// The controller proxies that carry MIDI controllers to the plug-in start at this identifier.
constexpr Vst::ParamID kFirstControllerProxy = 65538;
constexpr int kTonePercussive = 10;
constexpr int kLearnedController = 74;
constexpr int kVolumeController = 7;
constexpr int32 kBlock = 512;
constexpr size_t kStateTagLength = 8;
constexpr rzhost::RunLoop::Milliseconds kIdleTick = 20;

class HostMidi : public ::testing::Test {
protected:
    // Loads the bundle and opens one instance, which reads `config` as its configuration file.
    void open(const std::string& config) {
        ConfigHome::writeFile(home.configFile(), config);
        const rzhost::Status loaded = module.load(RZ_TEST_BUNDLE);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        factory = std::make_unique<rzhost::Factory>(module.factory());
        host->setRunLoop(runLoop);
        ASSERT_EQ(factory->setHostContext(host), kResultOk);
        rzhost::Plugin::Setup setup;
        setup.hostContext = host;
        setup.maxBlock = kBlock;
        const rzhost::Status opened = plugin.open(*factory, 0, setup);
        ASSERT_TRUE(opened.ok()) << opened.error();
    }

    // The instance goes first, then the factory, then the module they came from.
    void close() {
        plugin.teardown();
        factory.reset();
        module.unload();
    }

    void TearDown() override { close(); }

    std::vector<Vst::Event> outputEvents() {
        std::vector<Vst::Event> events;
        rzhost::EventList& list = plugin.buffers()->outputEvents();
        for (int32 i = 0; i < list.getEventCount(); ++i) {
            Vst::Event event{};
            EXPECT_EQ(list.getEvent(i, event), kResultOk);
            events.push_back(event);
        }
        return events;
    }

    std::vector<double> performedValues(Vst::ParamID id) {
        std::vector<double> values;
        for (const auto& edit : plugin.handler().edits())
            if (edit.kind == rzhost::ComponentHandler::EditKind::Perform && edit.id == id) values.push_back(edit.value);
        return values;
    }

    // A parameter's real value in the component state: "RZ_1.0.0", the program index, the program
    // name with its length, then every parameter's value as a little-endian double.
    double storedRealValue(int param) {
        std::vector<char> state;
        EXPECT_EQ(plugin.getState(state), kResultOk);
        const size_t nameLengthAt = kStateTagLength + sizeof(int32);
        int32 nameLength = 0;
        if (state.size() < nameLengthAt + sizeof nameLength) return -1.0;
        std::memcpy(&nameLength, state.data() + nameLengthAt, sizeof nameLength);
        const size_t valueAt =
            nameLengthAt + sizeof nameLength + static_cast<size_t>(nameLength) + param * sizeof(double);
        double value = -1.0;
        if (state.size() >= valueAt + sizeof value) std::memcpy(&value, state.data() + valueAt, sizeof value);
        return value;
    }

    ConfigHome home;
    IPtr<rzhost::HostContext> host = owned(new rzhost::HostContext());
    IPtr<rzhost::RunLoop> runLoop = owned(new rzhost::RunLoop());
    rzhost::Module module;
    std::unique_ptr<rzhost::Factory> factory;
    rzhost::Plugin plugin;
};

TEST_F(HostMidi, ASavedBindingMovesItsParameterAndTheHostRecordsIt) {
    open("[MIDI Control]\nCC74=10\n");
    for (const double value : {1.0, 0.0}) {
        SCOPED_TRACE(value);
        plugin.handler().clear();
        ASSERT_EQ(plugin.parameterChange(kFirstControllerProxy + kLearnedController, 0, value), kResultOk);
        ASSERT_EQ(plugin.process(kBlock), kResultOk);
        // The sound has the value at once; the host hears of it on its main thread, at the next tick.
        EXPECT_DOUBLE_EQ(storedRealValue(kTonePercussive), value == 1.0 ? 12000.0 : 200.0);
        EXPECT_TRUE(plugin.handler().edits().empty());
        runLoop->advance(kIdleTick);
        EXPECT_EQ(performedValues(kTonePercussive), std::vector<double>{value});
        EXPECT_DOUBLE_EQ(plugin.getParamNormalized(kTonePercussive), value);
    }
}

TEST_F(HostMidi, MidiThruCopiesIncomingMidiToTheOutputEvents) {
    for (const bool thru : {true, false}) {
        SCOPED_TRACE(thru ? "MIDI Thru on" : "MIDI Thru off");
        open(std::string("[MIDI Global]\nMIDI Thru=") + (thru ? "true" : "false") + "\n");
        ASSERT_EQ(plugin.noteOn(10, 60, 0.8f), kResultOk);
        ASSERT_EQ(plugin.parameterChange(kFirstControllerProxy + kVolumeController, 20, 0.5), kResultOk);
        ASSERT_EQ(plugin.process(kBlock), kResultOk);

        const std::vector<Vst::Event> events = outputEvents();
        if (!thru) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].type, Vst::Event::kNoteOnEvent);
            EXPECT_EQ(events[0].sampleOffset, 10);
            EXPECT_EQ(events[0].noteOn.pitch, 60);
            EXPECT_EQ(events[1].type, Vst::Event::kLegacyMIDICCOutEvent);
            EXPECT_EQ(events[1].sampleOffset, 20);
            EXPECT_EQ(events[1].midiCCOut.controlNumber, kVolumeController);
            EXPECT_EQ(events[1].midiCCOut.value, 63);
        }
        close();
    }
}

}  // namespace
