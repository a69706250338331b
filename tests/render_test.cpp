// rz-render: the readers of text event lists, MIDI files and program files, the options, the
// parameter settings, the translation into host events and blocks, and whole renders through the
// built bundle, judged by what a listener would notice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/bankfile.h"
#include "render/hostaction.h"
#include "render/inputfile.h"
#include "render/midifile.h"
#include "render/options.h"
#include "render/paramcatalog.h"
#include "render/pluginsession.h"
#include "render/programfile.h"
#include "render/renderer.h"
#include "render/textevents.h"
#include "rz.h"
#include "test_home.h"

using namespace rzrender;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// ---------------------------------------------------------------------------------------------
// Text event lists

TEST(TextEvents, ReadsDecimalHexCommentsAndShortMessagesInTimeOrder) {
    // Each message line holds a time in samples, a status and one or two data bytes, in decimal or
    // 0x hex; text after # and blank lines yield nothing.
    MidiEvents events;
    std::string error;
    // The lines are out of time order on purpose: the note off at 480 comes first in the text and
    // must end up last, while the note on and the program change at time 0 must keep the order
    // they were written in.
    ASSERT_TRUE(
        readTextEvents("# a comment line\n"
                       "\n"
                       "480 0x80 69 0   # note off after the note on\n"
                       "0 144 69 100\n"
                       "0 0xC1 5\n"
                       "  96\t0xE0 0x00 0x40\n",
                       events, error))
        << error;
    // Four message lines give four events, so the comment line, the blank line and the trailing
    // comment on the note-off line contribute none.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].time, 0);
    // The status was written as decimal 144 and reads as the same byte as hex 0x90.
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].data2, 100);
    EXPECT_EQ(events[1].status, 0xC1);  // simultaneous events keep their order
    EXPECT_EQ(events[1].data1, 5);
    // This line is indented with spaces and a tab and its data bytes are hex, 0x00 and 0x40, so
    // its second data byte reads as 64.
    EXPECT_EQ(events[2].time, 96);
    EXPECT_EQ(events[2].data2, 0x40);
    // The note off written first in the text sorts to the end by its time.
    EXPECT_EQ(events[3].time, 480);
}

TEST(TextEvents, MalformedLinesAreNamedByNumberAndReason) {
    // Each case pairs one bad text with a fragment of the error it must produce, so the full
    // message may carry more context without breaking the test.
    struct Case {
        const char* text;
        const char* error;
    };
    // Covers times that are not numbers, negative, signed, overflowing or hex without digits,
    // wrong field counts, statuses that are system or data bytes, data bytes above 127 and a
    // letter O in place of a zero. Three fields are accepted for a one-data-byte status such as
    // 0xC1 in the test above; for a note on they get their own message rather than a field count.
    const Case cases[] = {
        {"0 0x90 60 100\nabc 0x90 60 100\n", "line 2: TIME \"abc\""},
        {"-5 0x90 60 100\n", "line 1: TIME \"-5\""},
        {"0 0x90 60\n", "line 1: this message needs DATA1 and DATA2"},
        {"0 0x90\n", "line 1: expected TIME STATUS DATA1 DATA2, found 2 fields"},
        {"0 0x90 60 100 7\n", "found 5 fields"},
        {"0 0xF0 1 2\n", "STATUS \"0xF0\" is not a channel message status"},
        {"0 0x7F 1 2\n", "STATUS \"0x7F\""},
        {"0 0x90 128 1\n", "DATA1 \"128\" is not a data byte"},
        {"0 0x90 60 0x80\n", "DATA2 \"0x80\""},
        {"0 0x90 6O 100\n", "DATA1 \"6O\""},
        {"99999999999999999999 0x90 60 100\n", "TIME"},
        {"0 0x 60 100\n", "STATUS \"0x\""},
        {"0 0x90 0x-8 0x-8\n", "DATA1 \"0x-8\""},
        {"0x-8 0x90 60 100\n", "TIME \"0x-8\""},
        {"+5 0x90 60 100\n", "TIME \"+5\""},
    };
    for (const Case& c : cases) {
        MidiEvents events;
        std::string error;
        // Both the refusal and the wording are checked, and the streamed text names the case in
        // any failure output.
        EXPECT_FALSE(readTextEvents(c.text, events, error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
    }
}

// ---------------------------------------------------------------------------------------------
// MIDI files

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Writes the value big-endian, most significant byte first; 6 becomes 00 00 00 06, the form
    // this MIDI header and the program and bank headers below use for their integers.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The header's length field is 6, followed by format, track count and division as 16-bit
// big-endian values; only the low byte of the count is set, so the division 0xE728 goes out as E7
// 28 and a count of three as 00 03.
std::vector<std::uint8_t> midiFile(int format, int division, const std::vector<std::vector<std::uint8_t>>& tracks) {
    std::vector<std::uint8_t> file = {'M',
                                      'T',
                                      'h',
                                      'd',
                                      0,
                                      0,
                                      0,
                                      6,
                                      0,
                                      static_cast<std::uint8_t>(format),
                                      0,
                                      static_cast<std::uint8_t>(tracks.size()),
                                      static_cast<std::uint8_t>(division >> 8),
                                      static_cast<std::uint8_t>(division)};
    // Each track becomes an MTrk chunk with its byte length; the bytes are copied as given, so the
    // caller supplies the delta times and any end-of-track event.
    for (const auto& track : tracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        put32(file, static_cast<std::uint32_t>(track.size()));
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// For tests that only need the events: reads at 48 kHz and drops the summary.
bool readMidi(const std::vector<std::uint8_t>& file, MidiEvents& events, std::string& error) {
    MidiFileSummary summary;
    return readMidiFile(file.data(), file.size(), 48000.0, events, summary, error);
}

TEST(MidiFile, MergesTracksAndFollowsTempoChangesFromAnyTrack) {
    // 96 ticks a quarter. Track 1 holds the tempo map: 120 bpm, then 240 bpm from tick 96.
    const std::vector<std::uint8_t> tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                                                  0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // 250000 us at 96
                                                  0x00, 0xFF, 0x2F, 0x00};
    // Track 2: a note on at 0, running status note on at 96, a system-exclusive message, note off at 192.
    const std::vector<std::uint8_t> notes = {0x00, 0x90, 0x45, 0x64, 0x60, 0x48, 0x50, 0x00, 0xF0, 0x02,
                                             0x01, 0xF7, 0x60, 0x80, 0x45, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // Track 3: a controller at tick 96, after track 2's event at the same tick.
    const std::vector<std::uint8_t> controller = {0x60, 0xB0, 0x40, 0x7F, 0x00, 0xFF, 0x2F, 0x00};
    MidiEvents events;
    MidiFileSummary summary;
    std::string error;
    // Format 1 with three tracks; the reader must merge them into one list ordered by time, taking
    // tempo changes from the first track for the others.
    const auto file = midiFile(1, 96, {tempoTrack, notes, controller});
    ASSERT_TRUE(readMidiFile(file.data(), file.size(), 48000.0, events, summary, error)) << error;
    // The tempo track holds no channel messages and is still counted.
    EXPECT_EQ(summary.tracks, 3);
    // The system-exclusive message is counted in the summary but yields no event, so track 2 gives
    // three events and track 3 one.
    EXPECT_EQ(summary.systemExclusive, 1);
    ASSERT_EQ(events.size(), 4u);
    // A quarter at 120 bpm is 24000 samples at 48 kHz, at 240 bpm 12000.
    const std::vector<std::int64_t> times = {0, 24000, 24000, 36000};
    // Tick 192 lies 96 ticks into the 240 bpm stretch, so its time is 24000 + 12000 = 36000; at
    // tick 96 track 2's note precedes track 3's controller, so equal times keep the order of the
    // tracks.
    const std::vector<int> statuses = {0x90, 0x90, 0xB0, 0x80};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].time, times[i]) << i;
        EXPECT_EQ(events[i].status, statuses[i]) << i;
    }
    // The note at tick 96 has no status byte of its own; running status gives it the 0x90 of the
    // note before, and 0x48 is its key.
    EXPECT_EQ(events[1].data1, 0x48);
}

TEST(MidiFile, SmpteDivisionCountsFramesOfRealTime) {
    // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
    const std::vector<std::uint8_t> track = {0x83, 0x74, 0x90, 0x40, 0x40};  // 500 ticks
    MidiEvents events;
    std::string error;
    // The division's high byte 0xE7 is -25 as a signed byte and its low byte 0x28 is 40, so 500
    // ticks are half a second, 24000 samples at 48 kHz.
    ASSERT_TRUE(readMidi(midiFile(0, 0xE728, {track}), events, error)) << error;
    // The track has no end-of-track meta event and is still read.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time, 24000);
}

TEST(MidiFile, MalformedFilesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::uint8_t> file;
        const char* error;
    };
    const std::vector<std::uint8_t> good = {0x00, 0x90, 0x40, 0x40};
    // The last track is four bytes long, so its length field is the four bytes before those.
    std::vector<std::uint8_t> overlong = midiFile(0, 96, {good});
    // Index size - 5 is the low byte of that big-endian length, turning 4 into 127.
    overlong[overlong.size() - 5] = 0x7F;  // the track claims far more bytes than follow
    // Each case breaks one thing: the chunk name, the format, the division, the track count, a
    // track length, a data byte with no status to run on, messages and meta or system-exclusive
    // events cut off, a delta time of five variable-length bytes, or a status byte a file may not
    // hold.
    const Case cases[] = {
        {{'R', 'I', 'F', 'F', 0, 0, 0, 6}, "not a Standard MIDI File"},
        {midiFile(2, 96, {good}), "type 2 is not supported"},
        {midiFile(0, 0, {good}), "time division is 0"},
        {midiFile(0, 96, {}), "has no tracks"},
        {overlong, "longer than the file"},
        {midiFile(0, 96, {{0x00, 0x40, 0x40}}), "data byte without a status"},
        {midiFile(0, 96, {{0x00, 0x90, 0x40}}), "truncated or malformed message"},
        {midiFile(0, 96, {{0x00, 0xFF, 0x51, 0x09, 0x00}}), "truncated meta event"},
        {midiFile(0, 96, {{0x00, 0xF0, 0x05, 0x01}}), "truncated system-exclusive"},
        {midiFile(0, 96, {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}), "bad delta time"},
        {midiFile(0, 96, {{0x00, 0xF2, 0x00, 0x00}}), "not allowed in a MIDI file"},
    };
    for (const Case& c : cases) {
        MidiEvents events;
        std::string error;
        // The expected fragment names the failing case, since the file bytes would not print
        // usefully.
        EXPECT_FALSE(readMidi(c.file, events, error)) << c.error;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// ---------------------------------------------------------------------------------------------
// Options

TEST(Options, ValuesAreReadInBothSpellings) {
    // Mixes the forms "--name value" and "--name=value"; in "--param=7=On" only the first "=" ends
    // the option, and the parameter's own "=" splits key from value, while keys such as "Tune A"
    // keep their space.
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parseOptions(
        {"--sample-rate", "44100", "--block=64", "--program", "5", "--bank=my.fxb", "--param", "Tune A=0.5",
         "--param=7=On", "--tail", "0.5", "--format", "pcm24", "--precision=32", "--quiet", "in.mid", "out.wav"},
        o, error))
        << error;
    EXPECT_EQ(o.sampleRate, 44100);
    EXPECT_EQ(o.blockSize, 64);
    EXPECT_EQ(o.program, 5);
    EXPECT_EQ(o.bank, "my.fxb");
    // Each --param adds an entry in the order given.
    ASSERT_EQ(o.params.size(), 2u);
    EXPECT_EQ(o.params[0].key, "Tune A");
    EXPECT_EQ(o.params[0].value, "0.5");
    EXPECT_EQ(o.params[1].key, "7");
    EXPECT_EQ(o.tailSeconds, 0.5);
    EXPECT_EQ(o.format, SampleFormat::Pcm24);
    EXPECT_EQ(o.precisionBits, 32);
    EXPECT_TRUE(o.quiet);
    // The two positional arguments are the input and the output, in that order.
    EXPECT_EQ(o.input, "in.mid");
    EXPECT_EQ(o.output, "out.wav");
}

TEST(Options, BadValuesAreRefusedWithTheAcceptedRange) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Most cases end with two positionals so that only the option under test is wrong; the ranges
    // are sample rates 8000 to 384000, blocks 1 to 8192 and programs 0 to 63. The last three cover
    // a value-taking option at the very end, one positional and three.
    const Case cases[] = {
        {{"--sample-rate", "44.1k", "a", "b"}, "--sample-rate takes a whole number from 8000 to 384000"},
        {{"--sample-rate", "1000", "a", "b"}, "--sample-rate takes"},
        {{"--block", "0", "a", "b"}, "--block takes a whole number from 1 to 8192"},
        {{"--program", "64", "a", "b"}, "--program takes a whole number from 0 to 63"},
        {{"--program", "3", "--preset", "p.fxp", "a", "b"}, "--program and --preset exclude each other"},
        {{"--bank", "b.fxb", "a", "b"}, "--bank needs --program"},
        {{"--tail", "-1", "a", "b"}, "--tail takes seconds"},
        {{"--tail", "nan", "a", "b"}, "--tail takes seconds"},
        {{"--format", "mp3", "a", "b"}, "--format takes float32, float64 or pcm24"},
        {{"--precision", "16", "a", "b"}, "--precision takes 32 or 64"},
        {{"--param", "Volume", "a", "b"}, "--param takes NAME=VALUE"},
        {{"--param", "=1", "a", "b"}, "--param takes NAME=VALUE"},
        {{"--frobnicate", "a", "b"}, "unknown option \"--frobnicate\""},
        {{"a", "--block"}, "--block needs a value"},
        {{"a"}, "INPUT and OUTPUT.wav are needed"},
        {{"a", "b", "c"}, "too many arguments: \"c\""},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, o, error)) << c.error;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

TEST(Options, ListingsNeedNoFiles) {
    RenderOptions o;
    std::string error;
    // A listing succeeds with no positionals, where one positional alone is refused above.
    EXPECT_TRUE(parseOptions({"--list-params"}, o, error)) << error;
    EXPECT_TRUE(o.listParams);
}

// ---------------------------------------------------------------------------------------------
// Parameter settings

// Three parameters with the conversions of a level (0..2), a switch and a wide frequency range.
class TableCatalog : public ParamCatalog {
public:
    TableCatalog() {
        // The ids 0, 7 and 10 leave gaps; the highest id sets the "indices 0 .. 10" quoted when an
        // index is out of range.
        table = {{0, "Volume Percussive", 0, false}, {7, "Octave Up", 1, true}, {10, "Tone Percussive", 0, false}};
    }
    const std::vector<ParamEntry>& entries() const override { return table; }
    // Linear conversions plain = low + normalized * span; for id 10, 12000 gives (12000 - 200) /
    // 11800 = 1.0 and 200 gives 0.
    double plainToNormalized(unsigned id, double plain) const override { return (plain - low(id)) / span(id); }
    double normalizedToPlain(unsigned id, double normalized) const override { return low(id) + normalized * span(id); }
    // Always reports success: atof skips leading spaces and yields 0 for text that holds no
    // number, so " 200 " reads as 200 and "loud" as 0.
    bool textToNormalized(unsigned id, const std::string& text, double& normalized) const override {
        if (id == 7) {
            // Like the plug-in: anything that is not "On" reads as the first entry.
            normalized = text == "On" ? 1.0 : 0.0;
            return true;
        }
        normalized = plainToNormalized(id, std::atof(text.c_str()));
        return true;
    }
    // Id 7 turns into Off or On split at 0.5; the others print the plain value with one decimal,
    // so id 0 at 0.5 reads "1.0".
    std::string normalizedToText(unsigned id, double normalized) const override {
        if (id == 7) return normalized > 0.5 ? "On" : "Off";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", normalizedToPlain(id, normalized));
        return text;
    }

private:
    // Id 10 spans 200 .. 12000, id 7 0 .. 1 and every other id 0 .. 2; these ranges appear in the
    // out-of-range messages tested below.
    static double low(unsigned id) { return id == 10 ? 200.0 : 0.0; }
    static double span(unsigned id) { return id == 10 ? 11800.0 : id == 7 ? 1.0 : 2.0; }
    std::vector<ParamEntry> table;
};

TEST(ParamSettings, NamesIndicesNumbersAndTextsResolve) {
    struct Case {
        const char* key;
        const char* value;
        unsigned id;
        double normalized;
    };
    // Volume spans 0 .. 2, so plain 1 is 0.5 and plain 0.5 is 0.25; the switch accepts the number
    // 1 as well as its text, and the padded " 200 " still resolves.
    const Case cases[] = {
        {"Volume Percussive", "1", 0, 0.5},
        {"volume percussive", "2", 0, 1.0},  // names ignore case
        {"0", "0.5", 0, 0.25},               // by index
        {"Octave Up", "On", 7, 1.0},
        {"Octave Up", "off", 7, 0.0},  // list texts ignore case
        {"7", "1", 7, 1.0},
        {"Tone Percussive", "12000", 10, 1.0},
        {"Tone Percussive", " 200 ", 10, 0.0},
    };
    const TableCatalog catalog;
    for (const Case& c : cases) {
        ResolvedParam out;
        std::string error;
        // resolveParam takes the catalog and a key/value pair and fills in the parameter's id and
        // its normalized value.
        ASSERT_TRUE(resolveParam(catalog, {c.key, c.value}, out, error)) << c.key << "=" << c.value << ": " << error;
        EXPECT_EQ(out.id, c.id) << c.key;
        EXPECT_NEAR(out.normalized, c.normalized, 1e-12) << c.key << "=" << c.value;
    }
}

TEST(ParamSettings, MistakesAreExplainedWithWhatWouldDo) {
    struct Case {
        const char* key;
        const char* value;
        const char* error;
    };
    // Misspelled and shortened names get the nearest name as a suggestion; an index too large for
    // an integer is still reported as a missing index. The switch's error lists the texts
    // normalizedToText gives at 0 and 1, and "loud" is refused although textToNormalized returns
    // true for it.
    const Case cases[] = {
        {"Volume Percusive", "1", "unknown parameter \"Volume Percusive\"; did you mean \"Volume Percussive\"?"},
        {"octav up", "On", "did you mean \"Octave Up\"?"},
        {"tone perc", "1", "did you mean \"Tone Percussive\"?"},
        {"53", "1", "there is no parameter with index 53 (indices 0 .. 10)"},
        {"99999999999999999999", "1", "there is no parameter with index"},
        {"Volume Percussive", "2.5", "2.5 is out of range for \"Volume Percussive\": 0 .. 2"},
        {"Tone Percussive", "100", "100 is out of range for \"Tone Percussive\": 200 .. 12000"},
        {"Octave Up", "Maybe",
         "\"Maybe\" is not a value of \"Octave Up\": give a number from 0 .. 1 or one of: \"Off\" \"On\""},
        {"Volume Percussive", "loud", "\"loud\" is not a value of \"Volume Percussive\""},
    };
    const TableCatalog catalog;
    for (const Case& c : cases) {
        ResolvedParam out;
        std::string error;
        EXPECT_FALSE(resolveParam(catalog, {c.key, c.value}, out, error)) << c.key;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// ---------------------------------------------------------------------------------------------
// Host events and blocks

// Maps controllers on channel 1 to 1000 + number, except program change, like a plug-in
// without a program-change parameter.
class ChannelOneMap : public ControllerMap {
public:
    bool parameterFor(int channel, int number, unsigned& id, std::string& reason) override {
        // Other channels and the program-change controller are refused with the reason "none",
        // which the drop counts quote; channel 0 is MIDI's channel 1.
        if (channel != 0 || number == kProgramChangeController) {
            reason = "none";
            return false;
        }
        // The offset keeps mapped ids apart from the raw numbers, so the sustain controller 64
        // becomes 1064.
        id = 1000 + number;
        return true;
    }
};

TEST(HostActions, MessagesBecomeNoteEventsOrMappedParameterChanges) {
    // Ten messages: a note on on channel 4, a note on with velocity 0, a note off, sustain, two
    // pitch bends, channel pressure, a program change, a controller on channel 2 and polyphonic
    // pressure.
    const MidiEvents events = {{0, 0x93, 60, 127}, {10, 0x90, 60, 0},    {20, 0x80, 61, 64}, {30, 0xB0, 64, 127},
                               {40, 0xE0, 0, 64},  {50, 0xE0, 127, 127}, {60, 0xD0, 127, 0}, {70, 0xC0, 3, 0},
                               {80, 0xB1, 1, 5},   {90, 0xA0, 60, 127}};
    ChannelOneMap map;
    std::vector<HostAction> actions;
    DropCounts drops;
    // The map refuses the program change and the channel 2 controller, leaving eight actions; each
    // drop is counted under its message kind and the map's reason.
    translateEvents(events, map, actions, drops);
    using K = HostAction::Kind;
    ASSERT_EQ(actions.size(), 8u);
    EXPECT_EQ(actions[0].kind, K::NoteOn);
    EXPECT_EQ(actions[0].channel, 3);
    // Velocity 127 gives an amount of exactly 1.0.
    EXPECT_FLOAT_EQ(actions[0].amount, 1.0f);
    EXPECT_EQ(actions[1].kind, K::NoteOff);  // velocity 0
    EXPECT_EQ(actions[2].kind, K::NoteOff);
    // Controller 64 at 127 becomes parameter 1064 at 1.0.
    EXPECT_EQ(actions[3].id, 1064u);
    EXPECT_DOUBLE_EQ(actions[3].value, 1.0);
    EXPECT_EQ(actions[4].id, 1000u + kPitchBendController);
    EXPECT_DOUBLE_EQ(actions[4].value, 8192.0 / 16383.0);  // the wheel's centre
    // The bytes 127 and 127 combine as 127 * 128 + 127 = 16383, the wheel's top, so the value is
    // exactly 1.0; above, the bytes 0 and 64 make 64 * 128 = 8192.
    EXPECT_DOUBLE_EQ(actions[5].value, 1.0);
    // Channel pressure maps through kAfterTouchController, and the 0xA0 message after it becomes a
    // PolyPressure action.
    EXPECT_EQ(actions[6].id, 1000u + kAfterTouchController);
    EXPECT_EQ(actions[7].kind, K::PolyPressure);
    EXPECT_EQ((DropCounts{{"program change messages dropped: none", 1}, {"controller messages dropped: none", 1}}),
              drops);
}

TEST(HostActions, BlocksEndInFrontOfWhatTheyWouldLose) {
    using K = HostAction::Kind;
    // change builds a parameter change at `time` for `id` with value 0.5, and note a note on for
    // key 60 with amount 1.0.
    auto change = [](std::int64_t time, unsigned id) { return HostAction{K::ParamChange, time, 0, 0, 0, id, 0.5}; };
    auto note = [](std::int64_t time) { return HostAction{K::NoteOn, time, 0, 60, 1.0f, 0, 0}; };
    struct Case {
        const char* what;
        std::vector<HostAction> actions;
        std::int64_t start;
        int maxNotes;
        std::int64_t end;
    };
    // A block may end early so that a parameter's second change in it, or a note beyond maxNotes,
    // moves to the next block, but never at its own start, where nothing could move.
    const Case cases[] = {
        {"a full block", {note(10), change(20, 1), change(30, 2)}, 0, 8, 512},
        {"the end of the piece", {}, 1000, 8, 1100},
        {"a second change of one parameter", {change(10, 1), note(20), change(300, 1)}, 0, 8, 300},
        {"simultaneous changes stay together", {change(10, 1), change(10, 1)}, 0, 8, 512},
        {"a change at the block's start cannot split", {change(600, 1), change(600, 1)}, 600, 8, 1100},
        {"too many note events", {note(1), note(2), note(3)}, 0, 2, 3},
        {"too many note events at one sample", {note(0), note(0), note(0)}, 0, 2, 512},
    };
    // blockEnd is given the actions, the first index 0, the block's start, a 512-sample block and
    // the piece's end at 1100. From 1000 the block would reach 1512 and is cut to 1100; the second
    // change of id 1 at 300 ends the block at 300; with two notes allowed the third note at 3 ends
    // it at 3, while three notes at sample 0 cannot be split off and the block runs to 512.
    for (const Case& c : cases) EXPECT_EQ(blockEnd(c.actions, 0, c.start, 512, 1100, c.maxNotes), c.end) << c.what;
}

// ---------------------------------------------------------------------------------------------
// Program files

std::vector<std::uint8_t> programFile(const char* kind, const std::vector<std::uint8_t>& payload) {
    // The file is the CcnK magic, a size field, the kind, version 1, the plug-in's four-character
    // id, two further fields, a 28-byte name, then the chunk's length and bytes, all integers
    // big-endian.
    std::vector<std::uint8_t> file = {'C', 'c', 'n', 'K'};
    // The header takes 60 bytes in all, so the size field equals the length of the whole file.
    put32(file, static_cast<std::uint32_t>(payload.size() + 60));
    file.insert(file.end(), kind, kind + 4);
    put32(file, 1);
    file.insert(file.end(), {'W', 'x', 'R', 'z'});
    put32(file, 10002);
    put32(file, 53);
    // The remaining bytes of the array are zero, padding "Warm Keys" to 28 bytes.
    const char name[28] = "Warm Keys";
    file.insert(file.end(), name, name + 28);
    put32(file, static_cast<std::uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

TEST(ProgramFiles, TheChunkIsTakenWithoutTheVersionMarkerAndGetsAZeroBypassFlag) {
    // The same state is stored once behind the eight-byte marker and once bare; either way the
    // reader must return just the state bytes.
    const std::vector<std::uint8_t> state = {'R', 'Z', 1, 2, 3};
    std::vector<std::uint8_t> marked = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    marked.insert(marked.end(), state.begin(), state.end());
    for (const auto& payload : {marked, state}) {
        const auto file = programFile("FPCh", payload);
        ProgramFile program;
        std::string error;
        ASSERT_TRUE(readProgramFile(file.data(), file.size(), program, error)) << error;
        EXPECT_EQ(program.chunk, state);
        EXPECT_EQ(program.name, "Warm Keys");
        EXPECT_EQ(program.identifier, (PluginIdentifier{'W', 'x', 'R', 'z'}));
        // stateStreamOf appends four zero bytes after the chunk.
        EXPECT_EQ(stateStreamOf(program), (std::vector<char>{'R', 'Z', 1, 2, 3, 0, 0, 0, 0}));
    }
}

TEST(ProgramFiles, OtherFilesAreRefused) {
    auto truncated = programFile("FPCh", {1, 2, 3, 4});
    // The chunk length still says 4, but only 3 bytes follow.
    truncated.pop_back();
    auto version2 = programFile("FPCh", {});
    // Byte 15 is the low byte of the big-endian version field at bytes 12 to 15, so the version
    // reads 2.
    version2[15] = 2;
    struct Case {
        std::vector<std::uint8_t> file;
        const char* error;
    };
    // "FBCh" is the bank kind and "FxCk" a program of plain values; both are refused with a hint
    // at what the file is.
    const Case cases[] = {
        {{'C', 'c', 'n', 'K'}, "not a program file"},
        {programFile("FBCh", {}), "a bank file, perhaps?"},
        {programFile("FxCk", {}), "stores plain parameter values"},
        {version2, "unknown program file version 2"},
        {truncated, "cut short: its chunk needs 4 bytes, 3 are there"},
    };
    for (const Case& c : cases) {
        ProgramFile program;
        std::string error;
        EXPECT_FALSE(readProgramFile(c.file.data(), c.file.size(), program, error)) << c.error;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// ---------------------------------------------------------------------------------------------
// Bank files

const PluginIdentifier kOwnIdentifier = {'R', 'Z', 'r', 'z'};

// Writes little-endian, least significant byte first, as bank records store their lengths and
// values, unlike the big-endian headers; 0xFFFFFFFF with 4 bytes gives FF FF FF FF.
void putLittle(std::vector<std::uint8_t>& out, std::uint64_t bits, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void putDouble(std::vector<std::uint8_t>& out, double value) {
    // The double's bits are copied through memcpy and written little-endian, so doubleAt gives
    // them back on a little-endian host.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittle(out, bits, 8);
}

double doubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    double value = 0;
    // Reads in host byte order from `offset`, which must leave eight bytes before the end.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Values that tell programs apart: value i of program p is p + i / 100.
std::array<double, kStateValues> valuesOf(int program) {
    // Program 5's value 3 is 5.03, so any value read from the wrong record or position shows.
    std::array<double, kStateValues> values{};
    for (int i = 0; i < kStateValues; ++i) values[i] = program + i / 100.0;
    return values;
}

// Tagged records carry a header before their values, Untagged records only values, and Empty
// records none.
enum class Layout { Tagged, Untagged, Empty };

// One record of a bank chunk; a tagged state carries a stale index and name, as a program
// renamed after it was stored does.
std::vector<std::uint8_t> bankRecord(const std::string& name, Layout layout, int program) {
    // The record starts with its name length as four little-endian bytes and the name, then a byte
    // that is 0 only for an empty slot.
    std::vector<std::uint8_t> out;
    putLittle(out, static_cast<std::uint32_t>(name.size()), 4);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(layout == Layout::Empty ? 0 : 1);
    if (layout == Layout::Tagged) {
        // Both texts are written without a terminating zero, so the tag takes exactly eight bytes.
        const std::string tag = "RZ_1.0.0", stale = "Old";
        out.insert(out.end(), tag.begin(), tag.end());
        // The index 99 and the name "Old" are what a tagged state must lose when the bank's
        // program is taken, as a later test checks.
        putLittle(out, 99, 4);
        putLittle(out, stale.size(), 4);
        out.insert(out.end(), stale.begin(), stale.end());
    }
    if (layout != Layout::Empty)
        for (double value : valuesOf(program)) putDouble(out, value);
    return out;
}

std::vector<std::uint8_t> bankFile(const char* kind, const std::vector<std::uint8_t>& payload,
                                   const PluginIdentifier& identifier = kOwnIdentifier) {
    // The header is the magic, a size, the kind, version 2, the identifier, further fields and 124
    // zero bytes, then the chunk's length and bytes, all big-endian.
    std::vector<std::uint8_t> file = {'C', 'c', 'n', 'K'};
    // The header takes 160 bytes, so the size field equals the length of the whole file.
    put32(file, static_cast<std::uint32_t>(payload.size() + 160));
    file.insert(file.end(), kind, kind + 4);
    put32(file, 2);
    file.insert(file.end(), identifier.begin(), identifier.end());
    put32(file, 10002);
    put32(file, 64);
    put32(file, 0);
    file.insert(file.end(), 124, 0);
    put32(file, static_cast<std::uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// 64 records: program p in the layout `layoutOf(p)`, named "P<p>".
template <typename LayoutOf>
std::vector<std::uint8_t> bankChunk(bool versionMarker, LayoutOf layoutOf) {
    // The marker, when present, comes before all records, as in program files.
    std::vector<std::uint8_t> chunk;
    if (versionMarker) chunk = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    // Records go in program order, so record p is program p.
    for (int p = 0; p < kBankPrograms; ++p) {
        const auto record = bankRecord("P" + std::to_string(p), layoutOf(p), p);
        chunk.insert(chunk.end(), record.begin(), record.end());
    }
    return chunk;
}

const auto kMixedLayouts = [](int p) {
    // Programs 0, 3, 6 ... are tagged, 1, 4, 7 ... untagged and 2, 5, 8 ... empty.
    return p % 3 == 0 ? Layout::Tagged : p % 3 == 1 ? Layout::Untagged : Layout::Empty;
};
const auto kEmptySlots = [](int) { return Layout::Empty; };

TEST(BankFiles, BothStateLayoutsAndEmptySlotsAreReadWithOrWithoutTheVersionMarker) {
    for (bool marker : {true, false}) {
        // Labels failures with the chunk variant being read.
        SCOPED_TRACE(marker ? "with the marker" : "without the marker");
        const auto file = bankFile("FBCh", bankChunk(marker, kMixedLayouts));
        BankFile bank;
        std::string error;
        ASSERT_TRUE(readBankFile(file.data(), file.size(), bank, error)) << error;
        EXPECT_EQ(bank.identifier, kOwnIdentifier);
        ASSERT_EQ(bank.programs.size(), static_cast<std::size_t>(kBankPrograms));
        for (int p = 0; p < kBankPrograms; ++p) {
            const BankProgram& program = bank.programs[p];
            EXPECT_EQ(program.name, "P" + std::to_string(p));
            // Only the Empty layout, p % 3 == 2, leaves a slot unfilled.
            EXPECT_EQ(program.filled, p % 3 != 2) << p;
            if (program.filled) {
                // Exact comparison: a tagged header, with its stale index and name, must not shift
                // the values.
                EXPECT_EQ(program.values, valuesOf(p)) << p;
            }
        }
    }
}

// Names as the plug-in reads them: up to the first zero byte, a negative length as no name.
TEST(BankFiles, RecordNamesEndAtTheirFirstZeroByte) {
    // The name's eight bytes keep the zero after "Warm", since the string is built with an
    // explicit length.
    std::vector<std::uint8_t> chunk = bankRecord(std::string("Warm\0old", 8), Layout::Untagged, 0);
    putLittle(chunk, 0xFFFFFFFF, 4);  // a length of -1
    // The filled byte 0 ends record 1 with no values.
    chunk.push_back(0);
    // Records 2 to 63 complete the bank's programs.
    for (int p = 2; p < kBankPrograms; ++p) {
        const auto record = bankRecord("", Layout::Empty, p);
        chunk.insert(chunk.end(), record.begin(), record.end());
    }
    const auto file = bankFile("FBCh", chunk);
    BankFile bank;
    std::string error;
    ASSERT_TRUE(readBankFile(file.data(), file.size(), bank, error)) << error;
    EXPECT_EQ(bank.programs[0].name, "Warm");
    EXPECT_EQ(bank.programs[1].name, "");
    EXPECT_FALSE(bank.programs[1].filled);
}

TEST(BankFiles, AProgramBecomesATaggedStateNamingItsIndexAndName) {
    const auto file = bankFile("FBCh", bankChunk(true, kMixedLayouts));
    BankFile bank;
    std::string error;
    ASSERT_TRUE(readBankFile(file.data(), file.size(), bank, error)) << error;
    for (int p : {0, 7}) {  // a tagged state with a stale index and name, and an older one
        const ProgramFile program = programOf(bank, p);
        const std::vector<std::uint8_t>& chunk = program.chunk;
        const std::string name = "P" + std::to_string(p);
        // Tag 8 bytes, index 4, name length 4, the name, then eight bytes per value; for "P7" that
        // is 16 + 2 + 8 * kStateValues.
        ASSERT_EQ(chunk.size(), 16 + name.size() + 8u * kStateValues);
        EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 8), "RZ_1.0.0");
        // The stale 99 is replaced by the program's index, and the untagged record 7 gets one too.
        EXPECT_EQ(int32At(chunk, 8), p);
        EXPECT_EQ(int32At(chunk, 12), static_cast<std::int32_t>(name.size()));
        EXPECT_EQ(std::string(chunk.begin() + 16, chunk.begin() + 16 + name.size()), name);
        for (int i = 0; i < kStateValues; ++i) EXPECT_EQ(doubleAt(chunk, 16 + name.size() + 8 * i), valuesOf(p)[i]);
        EXPECT_EQ(program.name, name);
        // Four more bytes: the zero flag stateStreamOf appends.
        EXPECT_EQ(stateStreamOf(program).size(), chunk.size() + 4);
    }
}

TEST(BankFiles, OtherFilesAndDamagedBanksAreRefused) {
    const auto good = bankChunk(true, kMixedLayouts);
    auto declaredTooLong = bankFile("FBCh", good);
    // Dropping the file's last byte leaves the declared chunk length one byte longer than what
    // follows.
    declaredTooLong.pop_back();
    // Dropping the chunk's last byte cuts off program 63's last value while the header's length
    // stays consistent.
    const std::vector<std::uint8_t> lastRecordCut(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> negativeStateName = bankRecord("P0", Layout::Tagged, 0);
    // Skips the record's 4-byte name length, "P0", the filled byte, the 8-byte tag and the 4-byte
    // index, then adds 3: the top byte of the little-endian state name length, so 0x80 makes it
    // negative.
    negativeStateName[4 + 2 + 1 + 8 + 4 + 3] = 0x80;  // the high byte of the state's name length
    // The good chunk after its 8-byte marker and first record; appended to the damaged record 0 it
    // completes a bank without a marker.
    const std::vector<std::uint8_t> rest(good.begin() + 8 + bankRecord("P0", Layout::Tagged, 0).size(), good.end());
    negativeStateName.insert(negativeStateName.end(), rest.begin(), rest.end());
    struct Case {
        std::vector<std::uint8_t> file;
        const char* error;
    };
    // 200 zero bytes are long enough for a header but lack the magic; "FxBk" holds plain values,
    // "FPCh" is a program file's kind and "FBCk" neither.
    const Case cases[] = {
        {{'C', 'c', 'n', 'K'}, "not a bank file (no \"CcnK\" header)"},
        {std::vector<std::uint8_t>(200, 0), "not a bank file (no \"CcnK\" header)"},
        {bankFile("FxBk", {}), "stores plain parameter values"},
        {bankFile("FPCh", good), "a program file, perhaps?"},
        {bankFile("FBCk", good), "no \"FBCh\" bank chunk"},
        {declaredTooLong, "cut short: its chunk needs"},
        {bankFile("FBCh", lastRecordCut), "the bank ends early, in program 63 of 64"},
        {bankFile("FBCh", {}), "the bank ends early, in program 0 of 64"},
        {bankFile("FBCh", negativeStateName), "program 0 of the bank is damaged"},
    };
    for (const Case& c : cases) {
        BankFile bank;
        std::string error;
        EXPECT_FALSE(readBankFile(c.file.data(), c.file.size(), bank, error)) << c.error;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

// ---------------------------------------------------------------------------------------------
// Whole renders through the built bundle

constexpr int kRate = 48000;
constexpr int kFirstNote = 9600;  // 200 ms, a multiple of the 48-sample tick
// MIDI note 69, the A checked against 440 Hz below.
constexpr int kA4 = 69;

struct Audio {
    int channels = 0;
    int rate = 0;
    // One vector per channel, split from the file's interleaved frames.
    std::vector<std::vector<double>> samples;
};

Audio readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Audio audio;
    // A file that cannot be opened gives zero channels, so the callers' channel assertions fail.
    if (!file) return audio;
    std::vector<double> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, interleaved.data(), info.frames);
    sf_close(file);
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.samples.assign(info.channels, std::vector<double>(info.frames));
    for (sf_count_t f = 0; f < info.frames; ++f)
        for (int c = 0; c < info.channels; ++c) audio.samples[c][f] = interleaved[f * info.channels + c];
    return audio;
}

// Divides by count even where x ends before from + count, so a stretch running past the end reads
// quieter instead of going out of bounds.
double rms(const std::vector<double>& x, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count && i < x.size(); ++i) sum += x[i] * x[i];
    return std::sqrt(sum / count);
}

// Magnitude of one frequency over a Hann-windowed stretch.
double magnitudeAt(const std::vector<double>& x, std::size_t from, std::size_t count, double hz) {
    // One DFT bin at `hz`: the stretch is multiplied by a Hann window, zero at both ends to limit
    // leakage from nearby partials, and correlated with a cosine and a sine; count must be at
    // least 2.
    double re = 0, im = 0;
    // The phase step per sample; 440 Hz at 48 kHz is about 0.0576 radians.
    const double w = 2 * M_PI * hz / kRate;
    for (std::size_t n = 0; n < count; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * n / (count - 1));
        re += x[from + n] * window * std::cos(w * n);
        im -= x[from + n] * window * std::sin(w * n);
    }
    return std::hypot(re, im);
}

// The frequency of the strongest partial between `low` and `high`, to a hundredth of a hertz.
double strongestPartial(const std::vector<double>& x, std::size_t from, std::size_t count, double low, double high) {
    // bestMagnitude starts below any magnitude, so the first frequency scanned is always taken.
    double best = low, bestMagnitude = -1;
    auto scan = [&](double a, double b, double step) {
        for (double hz = a; hz <= b; hz += step) {
            const double m = magnitudeAt(x, from, count, hz);
            if (m > bestMagnitude) {
                bestMagnitude = m;
                best = hz;
            }
        }
    };
    // A coarse scan in 2 Hz steps finds the peak's region, then a 0.01 Hz scan within 2 Hz of it
    // refines it; for 50 .. 4000 Hz that is about 1976 and 401 evaluations.
    scan(low, high, 2.0);
    scan(best - 2.0, best + 2.0, 0.01);
    return best;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test writes its files into a renders folder under the path its scoped home gives.
        folder = home.Path() / "renders";
        std::filesystem::create_directories(folder);
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(path) << text;
        return path;
    }

    std::string writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    // Runs the built tool; returns its exit code, with its error output in `errors`.
    int run(const std::vector<std::string>& args, std::string* errors = nullptr) {
        // Each argument is put in single quotes for the shell, so names with spaces such as "Tune
        // A=0" stay one argument; --quiet is passed first every time.
        std::string command = std::string("'") + RZ_RENDER_TOOL + "' --quiet";
        for (const std::string& a : args) command += " '" + a + "'";
        const std::string errorFile = (folder / "stderr.txt").string();
        // Standard output is discarded and error output goes to stderr.txt, overwritten by each
        // run.
        command += " >/dev/null 2>'" + errorFile + "'";
        const int status = std::system(command.c_str());
        if (errors) {
            std::ifstream in(errorFile);
            errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // A run ended by a signal gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // One electric-piano register held by the sustain switch, nothing else, so that the result
    // does not depend on the program the bank starts with.
    std::vector<std::string> pianoOnly() const {
        std::vector<std::string> args = {"--plugin", RZ_TEST_BUNDLE};
        const char* settings[] = {"Perc: Electric Piano=On",
                                  "Perc: Clavi=Off",
                                  "Perc: Piano=Off",
                                  "Perc: Harmonics=Off",
                                  "Perc: Tremolo=Off",
                                  "Perc: Sustain=On",
                                  "Ens: Brass=Off",
                                  "Ens: Organ=Off",
                                  "Ens: Chorus=Off",
                                  "Ens: Strings I=Off",
                                  "Ens: Strings II=Off",
                                  "Chorus Phase Percussive=Off",
                                  "Chorus Phase Ensemble=Off",
                                  "Octave Up=Off",
                                  "Total Tune=0",
                                  "Tune A=0",
                                  "Tune B=0",
                                  "Electric Piano Key-Click=0",
                                  "Pan Percussive=0.5"};
        // Each setting becomes its own --param pair; options a test adds come after them, which
        // the pan test relies on for its own "Pan Percussive".
        for (const char* s : settings) args.insert(args.end(), {"--param", s});
        return args;
    }

    Audio render(const std::string& input, std::vector<std::string> extra) {
        std::vector<std::string> args = pianoOnly();
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string output = (folder / "out.wav").string();
        // The old output is removed first so that a failed run cannot leave the previous render to
        // be read.
        std::filesystem::remove(output);
        args.insert(args.end(), {input, output});
        std::string errors;
        // An expectation rather than an assertion, because this function returns a value; a failed
        // run still reads the missing file as zero channels.
        EXPECT_EQ(run(args, &errors), 0) << errors;
        return readWav(output);
    }

    ScopedTestHome home;
    std::filesystem::path folder;
};

// A4 at velocity 100 from sample 9600 to 57600, one second at 48 kHz.
const char* const kOneA4 = "9600 0x90 69 100\n57600 0x80 69 0\n";

TEST_F(Render, SilenceUntilTheFirstNoteThenTheNoteAtItsPitch) {
    const Audio audio = render(write("a4.txt", kOneA4), {"--tail", "0.5"});
    ASSERT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.rate, kRate);
    // The length is the last event's time plus the tail: 57600 + 24000 frames.
    EXPECT_EQ(audio.samples[0].size(), 57600u + kRate / 2);
    for (int c = 0; c < 2; ++c) {
        double before = 0;
        for (int i = 0; i < kFirstNote; ++i) before = std::max(before, std::fabs(audio.samples[c][i]));
        EXPECT_LT(before, 1e-6) << "channel " << c;  // below -120 dBFS
        // From 50 ms after the onset, 200 ms must exceed an RMS of 1e-3, -60 dBFS.
        EXPECT_GT(rms(audio.samples[c], kFirstNote + 2400, 9600), 1e-3) << "channel " << c;
    }
    // A half-second window starting 100 ms after the onset, past the attack.
    const double hz = strongestPartial(audio.samples[0], kFirstNote + 4800, 24000, 50.0, 4000.0);
    // Cents away from 440 Hz; 3 cents is about 0.76 Hz at 440.
    EXPECT_NEAR(1200.0 * std::log2(hz / 440.0), 0.0, 3.0) << hz << " Hz";
}

TEST_F(Render, PanPlacesTheSectionInTheStereoField) {
    struct Case {
        const char* pan;
        int loud, quiet;
    };
    for (const Case& c : {Case{"0", 0, 1}, Case{"1", 1, 0}}) {
        const Audio audio =
            render(write("a4.txt", kOneA4), {"--tail", "0", "--param", std::string("Pan Percussive=") + c.pan});
        ASSERT_EQ(audio.channels, 2);
        const double loud = rms(audio.samples[c.loud], kFirstNote, 24000);
        const double quiet = rms(audio.samples[c.quiet], kFirstNote, 24000);
        EXPECT_GT(loud, 1e-3) << c.pan;
        // A ratio of 0.01 is 40 dB: the far channel must be at least that much quieter.
        EXPECT_LT(quiet, loud * 0.01) << "pan " << c.pan;
    }
}

// Notes, pedal, bend and modulation, all on multiples of the 48-sample tick.
const char* const kTickAlignedPhrase =
    "9600 0x90 69 100\n"
    "9600 0xB0 64 127\n"
    "14400 0x90 73 90\n"
    "19200 0xE0 0 80\n"
    "24000 0xB0 1 100\n"
    "28800 0x80 69 0\n"
    "33600 0xB0 64 0\n"
    "38400 0xE0 0 64\n"
    "43200 0x80 73 0\n";

TEST_F(Render, ThirtyTwoBitProcessingIsSixtyFourBitRoundedToSinglePrecision) {
    const std::string input = write("phrase.txt", kTickAlignedPhrase);
    // Both renders are written as float64, so the file format rounds neither.
    const Audio wide = render(input, {"--precision", "64", "--format", "float64", "--tail", "0.3"});
    const Audio narrow = render(input, {"--precision", "32", "--format", "float64", "--tail", "0.3"});
    ASSERT_EQ(wide.samples.size(), 2u);
    ASSERT_EQ(narrow.samples.size(), 2u);
    ASSERT_EQ(wide.samples[0].size(), narrow.samples[0].size());
    std::size_t differing = 0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < wide.samples[c].size(); ++i)
            differing += static_cast<float>(wide.samples[c][i]) != narrow.samples[c][i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(rms(wide.samples[0], kFirstNote, 24000), 1e-3);
}

// The engine reads a block's messages against the first tick that starts inside it, so block
// sizes that are whole ticks give the same samples, and others may move an event by up to a tick.
TEST_F(Render, BlockSizeDoesNotChangeATickAlignedRenderBeyondATick) {
    const std::string input = write("phrase.txt", kTickAlignedPhrase);
    struct Case {
        const char* small;
        const char* large;
        bool sameSamples;
    };
    // 96 and 480 are 2 and 10 ticks of 48 samples and must match sample for sample; 64 and 512 are
    // not whole ticks, so only their levels are compared.
    for (const Case& c : {Case{"96", "480", true}, Case{"64", "512", false}}) {
        const Audio small = render(input, {"--block", c.small, "--format", "float64", "--tail", "0.3"});
        const Audio large = render(input, {"--block", c.large, "--format", "float64", "--tail", "0.3"});
        ASSERT_EQ(small.samples.size(), 2u);
        ASSERT_EQ(small.samples[0].size(), large.samples[0].size());
        if (c.sameSamples) {
            // Compares every sample of both channels for exact equality.
            EXPECT_TRUE(small.samples == large.samples) << c.small << " and " << c.large;
        }
        for (int ch = 0; ch < 2; ++ch) {
            const std::size_t frames = small.samples[ch].size();
            const double a = rms(small.samples[ch], 0, frames), b = rms(large.samples[ch], 0, frames);
            EXPECT_GT(a, 1e-3);
            // The whole file's level difference in dB; 0.1 dB is a ratio of about 1.2 %.
            EXPECT_NEAR(20 * std::log10(a / b), 0.0, 0.1) << c.small << " and " << c.large;
        }
    }
}

TEST_F(Render, AMidiFilePlaysLikeTheSameEventsInAList) {
    // 480 ticks a quarter at the default 120 bpm: a tick is 50 samples at 48 kHz.
    const std::vector<std::uint8_t> track = {0x81, 0x40, 0x90, kA4, 100,  // tick 192 = sample 9600
                                             0x87, 0x40, 0x80, kA4, 0};   // tick 1152 = sample 57600
    // Format 0 with 480 ticks a quarter and no tempo event.
    const auto bytes = midiFile(0, 480, {track});
    const std::string midi = (folder / "a4.mid").string();
    std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const Audio fromMidi = render(midi, {"--format", "float64", "--tail", "0.2"});
    const Audio fromList = render(write("a4.txt", kOneA4), {"--format", "float64", "--tail", "0.2"});
    ASSERT_EQ(fromMidi.samples.size(), 2u);
    // 192 ticks of 50 samples are 9600 and 1152 ticks are 57600, the list's exact times, so no
    // rounding can tell the two inputs apart.
    EXPECT_TRUE(fromMidi.samples == fromList.samples);
    EXPECT_GT(rms(fromMidi.samples[0], kFirstNote, 24000), 1e-3);
}

// A program file as the plug-in itself saves it, from an instance of its own.
class ProgramSaver : public RZ {
public:
    // Builds the plug-in in this process with an empty InstanceInfo, so a test can save program
    // and bank files through the plug-in's own code.
    ProgramSaver() : RZ(iplug::InstanceInfo{}) {}
};

TEST_F(Render, AProgramFileSetsTheSoundThroughThePluginsState) {
    const std::string program = (folder / "left-tines.fxp").string();
    {
        ProgramSaver* saver = new ProgramSaver();
        saver->GetParam(13)->Set(1.0);  // Perc: Electric Piano
        saver->GetParam(12)->Set(1.0);  // Perc: Sustain
        saver->GetParam(2)->Set(0.0);   // Pan Percussive, all left
        // The result is kept so that the instance is released before the assertion can return from
        // the test.
        const bool saved = saver->SavePresetAsFXP(program.c_str());
        saver->release();
        ASSERT_TRUE(saved);
    }
    const std::string output = (folder / "preset.wav").string();
    std::string errors;
    ASSERT_EQ(
        run({"--plugin", RZ_TEST_BUNDLE, "--preset", program, "--tail", "0", write("a4.txt", kOneA4), output}, &errors),
        0)
        << errors;
    const Audio audio = readWav(output);
    ASSERT_EQ(audio.channels, 2);
    const double left = rms(audio.samples[0], kFirstNote, 24000), right = rms(audio.samples[1], kFirstNote, 24000);
    EXPECT_GT(left, 1e-3);
    EXPECT_LT(right, left * 0.01);

    // The same file marked as another plug-in's is refused before anything is written.
    std::fstream file(program, std::ios::in | std::ios::out | std::ios::binary);
    // Bytes 16 to 19 hold the plug-in's four-character id, as programFile writes it, so the file
    // now names another plug-in.
    file.seekp(16);
    file.write("Zzzz", 4);
    file.close();
    const std::string refused = (folder / "refused.wav").string();
    // Exit code 1, the error text and the absent output show the refusal came before any writing.
    EXPECT_EQ(run({"--plugin", RZ_TEST_BUNDLE, "--preset", program, write("a4.txt", kOneA4), refused}, &errors), 1);
    EXPECT_THAT(errors, HasSubstr("belongs to another plug-in"));
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(Render, FailuresSayWhatIsWrongAndLeaveNoFile) {
    const std::string good = write("good.txt", kOneA4);
    const std::string emptyBank = writeBytes("empty.fxb", bankFile("FBCh", bankChunk(true, kEmptySlots)));
    const std::string otherBank =
        writeBytes("other.fxb", bankFile("FBCh", bankChunk(true, kMixedLayouts), {'W', 'x', 'R', 'z'}));
    auto cut = bankChunk(true, kMixedLayouts);
    // Keeping half the chunk's bytes stops the records partway through the bank.
    cut.resize(cut.size() / 2);
    const std::string cutBank = writeBytes("cut.fxb", bankFile("FBCh", cut));
    const std::string fake = (std::filesystem::path(RZ_TEST_BUNDLE).parent_path() / "fixtures" / "Fake.vst3").string();
    const std::string output = (folder / "never.wav").string();
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Bundles, inputs, parameters, banks, presets and outputs each fail in their own way; the
    // largest 64-bit time is refused for the length it would give the piece, and a text file
    // passed as a bank or preset is refused by its header.
    const Case cases[] = {
        {{"--plugin", (folder / "Missing.vst3").string(), good, output}, "there is no plug-in bundle at"},
        {{"--plugin", fake, good, output}, "is not RZ"},
        {{"--plugin", RZ_TEST_BUNDLE, write("bad.txt", "0 0x90 60 100\n10 0x90 60\n"), output}, "bad.txt: line 2:"},
        {{"--plugin", RZ_TEST_BUNDLE, (folder / "absent.mid").string(), output}, "cannot read"},
        {{"--plugin", RZ_TEST_BUNDLE, write("noise.mid", "not midi"), output}, "not a Standard MIDI File"},
        {{"--plugin", RZ_TEST_BUNDLE, write("empty.txt", "# nothing\n"), output}, "there are no events to play"},
        {{"--plugin", RZ_TEST_BUNDLE, write("late.txt", "9223372036854775807 0x90 60 100\n"), output},
         "the piece lasts longer than 4 hours"},
        {{"--plugin", RZ_TEST_BUNDLE, "--param", "Volume Percusive=1", good, output},
         "did you mean \"Volume Percussive\"?"},
        {{"--plugin", RZ_TEST_BUNDLE, "--param", "Pitch Bend=13", good, output},
         "13 is out of range for \"Pitch Bend\": -12 .. 12"},
        {{"--plugin", RZ_TEST_BUNDLE, "--param", "Octave Up=Maybe", good, output},
         "give a number from 0 .. 1 or one of"},
        {{"--plugin", RZ_TEST_BUNDLE, "--program", "3", "--bank", emptyBank, good, output},
         "program 3 (\"P3\") was never filled"},
        {{"--plugin", RZ_TEST_BUNDLE, "--program", "0", "--bank", otherBank, good, output},
         "the bank belongs to another plug-in"},
        {{"--plugin", RZ_TEST_BUNDLE, "--program", "0", "--bank", cutBank, good, output}, "the bank ends early"},
        {{"--plugin", RZ_TEST_BUNDLE, "--program", "0", "--bank", (folder / "absent.fxb").string(), good, output},
         "cannot read"},
        {{"--plugin", RZ_TEST_BUNDLE, "--program", "0", "--bank", good, good, output}, "not a bank file"},
        {{"--plugin", RZ_TEST_BUNDLE, "--preset", good, good, output}, "not a program file"},
        {{"--plugin", RZ_TEST_BUNDLE, good, (folder / "no" / "such" / "folder.wav").string()}, "cannot write"},
        {{"--plugin", RZ_TEST_BUNDLE, good, folder.string()}, "it is a folder"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(run(c.args, &errors), 1) << c.error;
        EXPECT_THAT(errors, HasSubstr(c.error));
        // A failing run must leave no output file.
        EXPECT_FALSE(std::filesystem::exists(output)) << c.error;
    }
    // Nothing unfinished is left beside the outputs either.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(".never.wav", 0), 0u) << entry.path();
}

TEST_F(Render, AProgramChangeInThePieceWithoutAnAssignmentIsReportedAsDropped) {
    std::string errors;
    const std::string output = (folder / "program.wav").string();
    // The program change at time 0 on channel 1 has no assignment; it is dropped and reported, and
    // the render still ends with exit code 0.
    EXPECT_EQ(
        run({"--plugin", RZ_TEST_BUNDLE, write("change.txt", std::string("0 0xC0 3\n") + kOneA4), output}, &errors), 0);
    EXPECT_THAT(errors, HasSubstr("program change messages dropped"));
    EXPECT_TRUE(std::filesystem::exists(output));
}

// The factory bank is read from inside the test bundle's resources.
const std::string kFactoryBank = std::string(RZ_TEST_BUNDLE) + "/Contents/Resources/init.fxb";

BankFile factoryBank() {
    std::vector<std::uint8_t> bytes;
    BankFile bank;
    std::string error;
    // Expectations rather than assertions, since gtest's fatal assertions work only in void
    // functions; a failed read returns an empty bank, which the callers' size assertions catch.
    EXPECT_TRUE(readWholeFile(kFactoryBank, bytes, error)) << error;
    EXPECT_TRUE(readBankFile(bytes.data(), bytes.size(), bank, error)) << error;
    return bank;
}

// The state the renderer hands over is the one a host restores: the plug-in makes the program
// current under its name with its values, and says so in the state it gives back.
TEST_F(Render, TheBanksProgramBecomesTheCurrentProgramWithItsNameAndValues) {
    const BankFile bank = factoryBank();
    ASSERT_EQ(bank.programs.size(), static_cast<std::size_t>(kBankPrograms));
    PluginSession session;
    ASSERT_TRUE(session.load(RZ_TEST_BUNDLE).ok());
    EXPECT_EQ(bank.identifier, session.identifier());
    // Programs 12, 0 and 63 reach both ends of the bank, each state replacing the one before.
    for (int index : {12, 0, 63}) {
        const BankProgram& program = bank.programs[index];
        ASSERT_TRUE(program.filled) << index;
        // The state is the program's chunk plus the four-byte flag, the form a host hands over.
        ASSERT_EQ(session.plugin().setState(stateStreamOf(programOf(bank, index))), Steinberg::kResultOk);
        std::vector<char> state;
        ASSERT_EQ(session.plugin().getState(state), Steinberg::kResultOk);
        const std::vector<std::uint8_t> chunk(state.begin(), state.end());
        // The state given back holds the tag, index, name length, name, values and the four-byte
        // flag.
        ASSERT_EQ(chunk.size(), 16 + program.name.size() + 8u * kStateValues + 4);
        EXPECT_EQ(int32At(chunk, 8), index);
        EXPECT_EQ(std::string(chunk.begin() + 16, chunk.begin() + 16 + program.name.size()), program.name);
        for (int i = 0; i < kStateValues; ++i)
            EXPECT_EQ(doubleAt(chunk, 16 + program.name.size() + 8 * i), program.values[i]) << index << ", " << i;
        // The program at that index now carries the bank's name.
        EXPECT_EQ(session.programNames().at(index), program.name);
    }
}

TEST_F(Render, AProgramComesFromTheChosenBank) {
    // A bank of the plug-in's own in which "Sustained Tines" (program 5) sits all on the left.
    constexpr int kProgram = 5;
    constexpr int kPanPercussive = 2;
    const std::string mine = (folder / "mine.fxb").string();
    {
        ProgramSaver* saver = new ProgramSaver();
        // Loads the factory bank, makes program 5 current, pans it left, renames it and saves the
        // whole bank; `saved` keeps every step's result so the release comes before the assertion.
        bool saved = saver->LoadBankFromFXB(kFactoryBank.c_str()) && saver->RestorePreset(kProgram);
        saver->GetParam(kPanPercussive)->Set(0.0);
        saver->ModifyCurrentPreset("Left Tines");
        saved = saved && saver->SaveBankAsFXB(mine.c_str());
        saver->release();
        ASSERT_TRUE(saved);
    }
    struct Case {
        std::vector<std::string> bank;
        bool leftOnly;
    };
    // With the saved bank program 5 sounds on the left only; without --bank the factory program
    // must be balanced within 5 %.
    for (const Case& c : {Case{{"--bank", mine}, true}, Case{{}, false}}) {
        std::vector<std::string> args = {"--plugin", RZ_TEST_BUNDLE, "--program", std::to_string(kProgram), "--tail",
                                         "0"};
        args.insert(args.end(), c.bank.begin(), c.bank.end());
        const std::string output = (folder / "program.wav").string();
        args.insert(args.end(), {write("a4.txt", kOneA4), output});
        std::string errors;
        ASSERT_EQ(run(args, &errors), 0) << errors;
        const Audio audio = readWav(output);
        ASSERT_EQ(audio.channels, 2);
        const double left = rms(audio.samples[0], kFirstNote, 24000), right = rms(audio.samples[1], kFirstNote, 24000);
        EXPECT_GT(left, 1e-3);
        if (c.leftOnly) {
            EXPECT_LT(right, left * 0.01);
        } else {
            EXPECT_NEAR(right / left, 1.0, 0.05);
        }
    }
}

// Loudest sample of a render, both channels.
double peakOf(const Audio& audio) {
    double peak = 0;
    for (const auto& channel : audio.samples)
        for (double sample : channel) peak = std::max(peak, std::fabs(sample));
    return peak;
}

const double kHeadroomPeak = std::pow(10.0, -1.0 / 20.0);  // -1 dBFS

// What a player does to find the top of a program's level: a full chord at velocity 127 held with
// the pedal long enough for slow attacks, once low and once in the middle of the keyboard.
std::string fullChords() {
    // Hold 6 s, pedal up at 7 s, next chord at 8 s: the chords start 384000 samples apart.
    constexpr int kHold = 6 * kRate, kPedalUp = 7 * kRate, kNext = 8 * kRate;
    const std::vector<std::vector<int>> chords = {{36, 43, 48, 52, 55}, {48, 52, 55, 60, 64}};
    std::string text;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const int start = static_cast<int>(c) * kNext;
        // The pedal goes down at the same sample as the chord and is written first.
        text += std::to_string(start) + " 0xB0 64 127\n";
        for (int key : chords[c]) text += std::to_string(start) + " 0x90 " + std::to_string(key) + " 127\n";
        for (int key : chords[c]) text += std::to_string(start + kHold) + " 0x80 " + std::to_string(key) + " 0\n";
        text += std::to_string(start + kPedalUp) + " 0xB0 64 0\n";
    }
    return text;
}

TEST_F(Render, EveryFactoryProgramLeavesHeadroomUnderFullChordsWithThePedal) {
    // An instance kept open keeps the module loaded, so that the renders share its process-wide
    // tables instead of building them again for every program.
    PluginSession keeper;
    ASSERT_TRUE(keeper.load(RZ_TEST_BUNDLE).ok());
    const BankFile bank = factoryBank();
    ASSERT_EQ(bank.programs.size(), static_cast<std::size_t>(kBankPrograms));
    RenderOptions options;
    options.plugin = RZ_TEST_BUNDLE;
    options.input = write("chords.txt", fullChords());
    options.output = (folder / "chords.wav").string();
    options.tailSeconds = 1;
    options.quiet = true;
    for (int p = 0; p < kBankPrograms; ++p) {
        // The options are reused; only the program changes, and the same output file is
        // overwritten each time.
        options.program = p;
        std::ostringstream out, errors;
        // runRenderer runs in this process, so every program shares the module the keeper holds.
        ASSERT_EQ(runRenderer(options, out, errors), kExitOk) << errors.str();
        const double peak = peakOf(readWav(options.output));
        // Above 0.01, -40 dBFS: each program must make sound.
        EXPECT_GT(peak, 0.01) << bank.programs[p].name;
        EXPECT_LT(peak, kHeadroomPeak) << bank.programs[p].name << " peaks at " << 20 * std::log10(peak) << " dBFS";
    }
}

// The demo script's program, as the script names it.
int demoProgram() {
    // Found from this source file's place: two folders up, then scripts/demo.sh.
    const auto script = std::filesystem::path(__FILE__).parent_path().parent_path() / "scripts/demo.sh";
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("program=", 0) == 0) return std::atoi(line.c_str() + 8);
    // A missing script or line gives -1, which the test refuses.
    return -1;
}

TEST_F(Render, TheDemoLeavesHeadroomWithItsProgram) {
    const int program = demoProgram();
    ASSERT_GE(program, 0) << "scripts/demo.sh names no program";
    const auto demo = std::filesystem::path(__FILE__).parent_path().parent_path() / "resources/demo.mid";
    const std::string output = (folder / "demo.wav").string();
    std::string errors;
    ASSERT_EQ(run({"--plugin", RZ_TEST_BUNDLE, "--program", std::to_string(program), demo.string(), output}, &errors),
              0)
        << errors;
    // No message containing "above full scale" may appear in the error output.
    EXPECT_THAT(errors, Not(HasSubstr("above full scale")));
    const double peak = peakOf(readWav(output));
    // Above 0.1, -20 dBFS: the demo must play at a real level.
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, kHeadroomPeak) << 20 * std::log10(peak) << " dBFS";
}

}  // namespace
