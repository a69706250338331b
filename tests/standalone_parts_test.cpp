// The pieces of rz that need no sound device: the command line, the state file and what it holds,
// the program named by a state, MIDI bytes and sequencer events read as messages, the ring between the MIDI and audio
// threads, and the live instrument driving the built bundle block by block.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "render/pluginsession.h"
#include "standalone/alsasequencer.h"
#include "standalone/liveinstrument.h"
#include "standalone/midiring.h"
#include "standalone/options.h"
#include "standalone/programlabel.h"
#include "standalone/savedstate.h"
#include "standalone/statestore.h"
#include "test_home.h"

namespace {

using namespace rzstandalone;

// Each case goes through parseOptions on its own: it must be accepted exactly when the expected
// error text is empty, and a refused case must name the expected text in its error. For an
// accepted case the empty expected text is found at position 0 of any string, so only the accept
// check matters there.
TEST(StandaloneOptions, ReadsWhatIsValidAndNamesWhatIsNot) {
    const struct Case {
        std::vector<std::string> args;
        // Otherwise a piece of the message the error must contain, such as the valid range 16 to
        // 8192 for a period of 8.
        const char* error;  // empty: accepted
    } kCases[] = {
        {{"--no-window", "--connect", "--driver", "alsa", "--device=hw:1", "--period", "64"}, ""},
        {{"--program", "63", "--bank", "my.fxb"}, ""},
        {{"--preset", "a.fxp"}, ""},
        {{"--period", "8"}, "--period takes a whole number from 16 to 8192, not \"8\""},
        {{"--program", "64"}, "--program takes a whole number from 0 to 63"},
        {{"--program", "1", "--preset", "a.fxp"}, "--program and --preset exclude each other"},
        {{"--bank", "my.fxb"}, "--bank needs --program"},
        {{"--driver", "oss"}, "--driver takes jack, alsa or auto, not \"oss\""},
        {{"--device"}, "--device needs a value"},
        {{"--loud"}, "unknown option \"--loud\""},
        {{"song.mid"}, "unexpected argument \"song.mid\""},
    };
    for (const Case& c : kCases) {
        Options options;
        std::string error;
        const bool accepted = parseOptions(c.args, options, error);
        EXPECT_EQ(accepted, std::string(c.error).empty()) << c.args[0] << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The first case is parsed again to check the fields it sets: --no-window clears window,
    // --device=hw:1 is read in its joined form, and --period 64 lands in periodFrames.
    Options options;
    std::string error;
    ASSERT_TRUE(parseOptions(kCases[0].args, options, error));
    EXPECT_FALSE(options.window);
    EXPECT_TRUE(options.connect);
    EXPECT_EQ(options.driver, Driver::Alsa);
    EXPECT_EQ(options.device, "hw:1");
    EXPECT_EQ(options.periodFrames, 64);
}

// An absolute XDG_DATA_HOME gets "rz" appended; an unset or relative one falls back to
// .local/share/rz under the scoped home.
TEST(StandaloneState, FolderFollowsTheDataHome) {
    ScopedTestHome home;
    const struct Case {
        const char* dataHome;  // null: unset
        std::filesystem::path expected;
    } kCases[] = {{nullptr, home.Path() / ".local/share/rz"},
                  {"relative/data", home.Path() / ".local/share/rz"},
                  {"/srv/data", "/srv/data/rz"}};
    for (const Case& c : kCases) {
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(StateStore::defaultFolder(), c.expected.string());
    }
    // The last case leaves /srv/data set, so it is cleared before later tests in this process run.
    unsetenv("XDG_DATA_HOME");
}

// The store starts with no state file under home/deep/rz, so the first load reports Missing rather
// than an error.
TEST(StandaloneState, SavesWholeOrNotAtAll) {
    ScopedTestHome home;
    const std::filesystem::path folder = home.Path() / "deep" / "rz";
    StateStore store(folder.string());
    std::vector<char> read;
    std::string error;
    EXPECT_EQ(store.load(read, error), StateStore::Load::Missing);

    // The first state holds a zero byte, so it is saved as raw bytes; the 600-byte second state
    // then replaces a shorter file and must load back whole.
    const std::vector<char> first = {'R', 'Z', 0, 1, 2}, second(600, 'x');
    for (const auto& state : {first, second}) {
        ASSERT_TRUE(store.save(state, error)) << error;
        ASSERT_EQ(store.load(read, error), StateStore::Load::Read) << error;
        EXPECT_EQ(read, state);
        // After each save the folder holds a single entry: any temporary file used while saving is
        // gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left";
    }

    // A folder that cannot be written keeps the state it has.
    chmod(folder.c_str(), 0500);
    // With mode 0500 an ordinary user cannot write into the folder, but root can, so the failure
    // checks run only when access reports no write permission.
    const bool writable = access(folder.c_str(), W_OK) == 0;  // root writes anyway
    if (!writable) {
        EXPECT_FALSE(store.save(first, error));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
        // The failed save of the first state leaves the second one, saved last, readable.
        ASSERT_EQ(store.load(read, error), StateStore::Load::Read);
        EXPECT_EQ(read, second);
    }
    // Write permission is given back so the setAside rename below can work in this folder.
    chmod(folder.c_str(), 0700);

    // A folder that is a file: nothing to write into, and the error says where.
    std::ofstream(home.Path() / "blocked") << "not a folder";
    // Here the folder path is a regular file, so nothing can be created under it and the error
    // must carry its name.
    StateStore blocked((home.Path() / "blocked").string());
    EXPECT_FALSE(blocked.save(first, error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;

    // A state the plug-in refused is moved aside, not overwritten by the next save.
    const std::string aside = store.setAside();
    EXPECT_EQ(aside, store.path() + ".unreadable");
    EXPECT_EQ(store.load(read, error), StateStore::Load::Missing);
}

// The bank and the state in one file; an older file, the plain state alone, is still read; a file
// of ours that is cut, lengthened or of a newer format is refused.
TEST(StandaloneState, KeepsBankAndStateTogetherAndReadsThePlainStateOfOlderFiles) {
    // The bank comes first and the state second, with different sizes and fillers so a swap would
    // show.
    const SavedState saved{std::vector<char>(300, 'b'), std::vector<char>(444, 's')};
    const std::vector<char> file = encodeSavedState(saved);
    SavedState read;
    ASSERT_TRUE(decodeSavedState(file, read));
    EXPECT_EQ(read.bank, saved.bank);
    EXPECT_EQ(read.state, saved.state);

    // A plain state in the older form, with no header of the combined format; it must be read back
    // whole as the state with an empty bank.
    const std::vector<char> plain = {'R', 'Z', '_', '1', '.', '0', '.', '0', 5, 0, 0, 0};
    // One extra trailing byte is enough to refuse the file, so the decoder must account for every
    // byte.
    std::vector<char> lengthened = file, newer = file;
    lengthened.push_back('x');
    newer[8] = 2;  // the format follows the eight bytes of the header's tag
    const struct Case {
        const char* what;
        std::vector<char> bytes;
        bool read;
        std::vector<char> bank, state;
    } kCases[] = {
        {"an older plain state", plain, true, {}, plain},
        {"an empty file, read as an older state", {}, true, {}, {}},
        {"no bank", encodeSavedState({{}, plain}), true, {}, plain},
        {"cut in the header", std::vector<char>(file.begin(), file.begin() + 10), false, {}, {}},
        {"cut in the bank", std::vector<char>(file.begin(), file.begin() + 100), false, {}, {}},
        {"cut in the state", std::vector<char>(file.begin(), file.end() - 1), false, {}, {}},
        {"lengthened", lengthened, false, {}, {}},
        {"a newer format", newer, false, {}, {}},
    };
    // A refused decode is not checked for what it left in read; only accepted cases compare the
    // bank and the state.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeSavedState(c.bytes, read), c.read);
        if (!c.read) continue;
        EXPECT_EQ(read.bank, c.bank);
        EXPECT_EQ(read.state, c.state);
    }
}

// Builds a state in the tagged layout: the eight-byte tag, the index and the name length as 32-bit
// little-endian fields, the name bytes, then values times eight zero bytes. TaggedState(51, "Tines
// and Strings", 53) gives 8 + 4 + 4 + 17 + 424 = 457 bytes.
std::vector<char> TaggedState(int index, const std::string& name, std::size_t values) {
    std::vector<char> state = {'R', 'Z', '_', '1', '.', '0', '.', '0'};
    // Shifting by 8 * i for i from 0 to 3 puts the low byte first.
    for (std::uint32_t field : {static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(name.size())})
        for (int i = 0; i < 4; ++i) state.push_back(static_cast<char>(field >> (8 * i)));
    state.insert(state.end(), name.begin(), name.end());
    state.resize(state.size() + values * 8, 0);
    return state;
}

TEST(StandaloneProgramLabel, ReadsTheCurrentProgramOfAState) {
    std::vector<char> negativeLength = TaggedState(1, "", 53);
    // Bytes 12 to 15 hold the name-length field, just after the tag and the index; all four set to
    // 0xff make the length negative when read as a signed 32-bit value.
    std::fill(negativeLength.begin() + 12, negativeLength.begin() + 16, '\xff');
    std::vector<char> cutInName = TaggedState(2, "Long name", 0);
    // TaggedState(2, "Long name", 0) is 8 + 4 + 4 + 9 = 25 bytes; cutting 3 ends the state three
    // bytes short of the name its length field promises.
    cutInName.resize(cutInName.size() - 3);
    const struct Case {
        std::vector<char> state;
        bool read;
        int index;
        const char* name;
    } kCases[] = {
        {TaggedState(51, "Tines and Strings", 53), true, 51, "Tines and Strings"},
        {TaggedState(0, "", 53), true, 0, ""},
        {TaggedState(7, "Tab\there\n", 53), true, 7, "Tab?here?"},
        {std::vector<char>(424, 0), false, -1, ""},  // the older layout names no program
        {cutInName, false, -1, ""},
        {negativeLength, false, -1, ""},
    };
    // Tab and newline in a name come back as '?'; every refused state leaves the label at index -1
    // with an empty name.
    for (const Case& c : kCases) {
        ProgramLabel label;
        EXPECT_EQ(programLabelOf(c.state, label), c.read);
        EXPECT_EQ(label.index, c.index);
        EXPECT_EQ(label.name, c.name);
    }
    // The title is the program name plus " - RZ", with the xrun count in parentheses when it is
    // not zero and "xrun" in the singular for one; a label with no name gives just "RZ".
    EXPECT_EQ(windowTitleOf({51, "Tines and Strings"}, 0), "Tines and Strings - RZ");
    EXPECT_EQ(windowTitleOf({51, "Tines and Strings"}, 3), "Tines and Strings - RZ (3 xruns)");
    EXPECT_EQ(windowTitleOf({}, 1), "RZ (1 xrun)");
}

// Only complete channel messages are kept: a status byte from 0x80 to 0xEF followed by its data
// bytes, each under 128. A note-on with one data byte, a data byte of 160, a real-time byte,
// sysex, data bytes with no status and an empty buffer are all refused.
TEST(StandaloneMidi, KeepsChannelMessagesOnly) {
    const struct Case {
        std::vector<std::uint8_t> bytes;
        bool kept;
    } kCases[] = {
        {{0x90, 60, 100}, true},     {{0xC5, 12}, true},      {{0xE0, 0, 64}, true},
        {{0x90, 60}, false},         {{0x90, 160, 1}, false}, {{0xF8}, false},
        {{0xF0, 1, 2, 0xF7}, false}, {{60, 100}, false},      {{}, false},
    };
    for (const Case& c : kCases) {
        MidiMessage message;
        EXPECT_EQ(channelMessageOf(c.bytes.data(), c.bytes.size(), 7, message), c.kept) << int(c.bytes.size());
        if (c.kept) {
            EXPECT_EQ(message.frame, 7u);
            EXPECT_EQ(message.status, c.bytes[0]);
            EXPECT_EQ(message.data1, c.bytes[1]);
            // A two-byte message such as the program change 0xC5 has no second data byte, so data2
            // must read 0.
            EXPECT_EQ(message.data2, c.bytes.size() > 2 ? c.bytes[2] : 0);
        }
    }
}

// The event's channel goes into the low nibble of the status byte: note-on on channel 3 becomes
// 0x93 and note-off on channel 15 becomes 0x8F.
TEST(StandaloneMidi, ReadsSequencerEvents) {
    auto event = [](snd_seq_event_type_t type) {
        snd_seq_event_t e{};
        e.type = type;
        return e;
    };
    struct Case {
        snd_seq_event_t event;
        bool kept;
        MidiMessage message;
    };
    std::vector<Case> cases;
    snd_seq_event_t e = event(SND_SEQ_EVENT_NOTEON);
    // The fields in order are channel, note, velocity, off velocity and duration.
    e.data.note = {3, 60, 100, 0, 0};
    cases.push_back({e, true, {0, 0x93, 60, 100}});
    e = event(SND_SEQ_EVENT_NOTEOFF);
    e.data.note = {15, 61, 0, 0, 0};
    cases.push_back({e, true, {0, 0x8F, 61, 0}});
    e = event(SND_SEQ_EVENT_CONTROLLER);
    e.data.control.channel = 1;
    e.data.control.param = 64;
    e.data.control.value = 300;  // clamped to a data byte
    cases.push_back({e, true, {0, 0xB1, 64, 127}});
    // The bend value is shifted by 8192 into 0 to 16383 and split into low and high seven bits:
    // -8192 gives 0, 0; 0 gives 8192, that is 0, 64; 8191 gives 16383, that is 127, 127.
    for (const auto& [value, low, high] : {std::tuple{-8192, 0, 0}, {0, 0, 64}, {8191, 127, 127}}) {
        e = event(SND_SEQ_EVENT_PITCHBEND);
        e.data.control.value = value;
        cases.push_back({e, true, {0, 0xE0, static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)}});
    }
    e = event(SND_SEQ_EVENT_CHANPRESS);
    e.data.control.value = 90;
    cases.push_back({e, true, {0, 0xD0, 90, 0}});
    // Clock and sysex events have no channel message and are dropped.
    cases.push_back({event(SND_SEQ_EVENT_CLOCK), false, {}});
    cases.push_back({event(SND_SEQ_EVENT_SYSEX), false, {}});
    for (const Case& c : cases) {
        MidiMessage message;
        EXPECT_EQ(AlsaSequencer::messageOf(c.event, message), c.kept) << int(c.event.type);
        if (!c.kept) continue;
        EXPECT_EQ(message.status, c.message.status);
        EXPECT_EQ(message.data1, c.message.data1);
        EXPECT_EQ(message.data2, c.message.data2);
    }
}

// Five pushes past kCapacity are refused and counted; the pops return the first kCapacity messages
// in the order pushed, their frames 0 upward, and once drained the ring takes a push again.
TEST(StandaloneMidi, RingKeepsOrderAndDropsWhenFull) {
    MidiRing ring;
    for (std::size_t i = 0; i < MidiRing::kCapacity + 5; ++i)
        ring.push({static_cast<std::uint32_t>(i), 0x90, static_cast<std::uint8_t>(i % 128), 1});
    EXPECT_EQ(ring.dropped(), 5u);
    MidiMessage message;
    for (std::size_t i = 0; i < MidiRing::kCapacity; ++i) {
        ASSERT_TRUE(ring.pop(message));
        EXPECT_EQ(message.frame, i);
    }
    EXPECT_FALSE(ring.pop(message));
    EXPECT_TRUE(ring.push({}));
}

// home is declared before session, so it is built first and destroyed after the session.
class LiveInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.load(RZ_TEST_BUNDLE).ok()); }

    ScopedTestHome home;
    rzrender::PluginSession session{"rz"};
};

// The controller number is added to kFirstProxy whatever the channel: channels 0, 9, 15 and 3 all
// map the same way, and numbers 128 and 129 follow the same offset.
TEST_F(LiveInstrumentTest, MapsControllersOfEveryChannel) {
    LiveInstrument instrument(session);
    constexpr int kFirstProxy = 65538;
    const struct Case {
        int channel, number, parameter;
    } kCases[] = {{0, 1, kFirstProxy + 1},
                  {0, 64, kFirstProxy + 64},
                  {9, 64, kFirstProxy + 64},
                  {15, 128, kFirstProxy + 128},
                  {3, 129, kFirstProxy + 129}};
    for (const Case& c : kCases) EXPECT_EQ(instrument.parameterFor(c.channel, c.number), c.parameter);
}

// The instrument is set up for 64-frame blocks at 48000 Hz and then asked for blocks of 256, four
// times as long; the first block with no messages must stay silent.
TEST_F(LiveInstrumentTest, PlaysNotesAtTheirFrameAcrossBlocksLongerThanItsSetUp) {
    LiveInstrument instrument(session);
    std::string error;
    ASSERT_TRUE(instrument.prepare(48000, 64, error)) << error;
    std::vector<float> left(256), right(256);
    auto firstSound = [&] {
        for (std::size_t f = 0; f < left.size(); ++f)
            if (std::fabs(left[f]) > 1e-6f || std::fabs(right[f]) > 1e-6f) return static_cast<int>(f);
        return -1;
    };
    instrument.render(nullptr, 0, left.data(), right.data(), 256);
    EXPECT_EQ(firstSound(), -1);
    // A note-on and a program change at frame 150 and a controller on channel 4 at frame 151.
    const MidiMessage messages[] = {{150, 0x90, 60, 120}, {150, 0xC0, 3, 0}, {151, 0xB4, 64, 127}};
    instrument.render(messages, 3, left.data(), right.data(), 256);
    // The plug-in starts notes on its millisecond ticks, so the note sounds within 48 frames.
    EXPECT_GE(firstSound(), 150);
    EXPECT_LT(firstSound(), 150 + 48);
    EXPECT_EQ(instrument.dropped(), 1u) << "only the program change, which the plug-in takes no way, is dropped";

    // After a new set-up the instrument plays on; after halting it only plays silence.
    ASSERT_TRUE(instrument.prepare(44100, 512, error)) << error;
    const MidiMessage again[] = {{0, 0x90, 67, 100}};
    instrument.render(again, 1, left.data(), right.data(), 256);
    EXPECT_GE(firstSound(), 0);
    // After halt even a block carrying a note-on renders silence.
    instrument.halt();
    instrument.render(again, 1, left.data(), right.data(), 256);
    EXPECT_EQ(firstSound(), -1);
}

}  // namespace
