// The plug-in's state as a DAW stores and restores it: the state chunk followed by the bypass flag,
// read back whole, in the older layout, cut short, as random bytes, and with hostile headers.

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host_bundle.h"
#include "public.sdk/source/common/memorystream.h"
#include "rz.param.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr ProgramListID kProgramNameList = 65537;
constexpr int32 kPrograms = 64;
constexpr int16 kMiddleC = 60;
const std::string kTag = "RZ_1.0.0";
constexpr size_t kNameBufferChars = 63;

// A state stream written field by field, little-endian as the plug-in writes it.
class StateWriter {
public:
    StateWriter& Tag() { return Text(kTag); }
    StateWriter& Int(int32 value) { return Raw(&value, sizeof value); }
    StateWriter& Double(double value) { return Raw(&value, sizeof value); }
    StateWriter& Text(const std::string& text) { return Raw(text.data(), text.size()); }
    StateWriter& Values(const std::vector<double>& values) {
        for (double value : values) Double(value);
        return *this;
    }
    const std::vector<char>& Bytes() const { return bytes; }

private:
    StateWriter& Raw(const void* data, size_t size) {
        const char* first = static_cast<const char*>(data);
        bytes.insert(bytes.end(), first, first + size);
        return *this;
    }
    std::vector<char> bytes;
};

// What a state written by the plug-in holds.
struct StateFields {
    int32 program = -1;
    std::string name;
    std::vector<double> values;
    int32 bypass = -1;
};

template <class T>
T ReadAt(const std::vector<char>& bytes, size_t position) {
    T value{};
    std::memcpy(&value, bytes.data() + position, sizeof value);
    return value;
}

::testing::AssertionResult ParseState(const std::vector<char>& bytes, StateFields& fields) {
    if (bytes.size() < kTag.size() + 8 || std::string(bytes.data(), kTag.size()) != kTag)
        return ::testing::AssertionFailure() << "no tag in " << bytes.size() << " bytes";
    size_t position = kTag.size();
    fields.program = ReadAt<int32>(bytes, position);
    const int32 nameLength = ReadAt<int32>(bytes, position + 4);
    position += 8;
    const size_t expectedSize = position + static_cast<size_t>(nameLength) + kNumParams * 8 + 4;
    if (nameLength < 0 || bytes.size() != expectedSize)
        return ::testing::AssertionFailure() << "name length " << nameLength << " in " << bytes.size() << " bytes";
    fields.name.assign(bytes.data() + position, static_cast<size_t>(nameLength));
    position += static_cast<size_t>(nameLength);
    fields.values.clear();
    for (int i = 0; i < kNumParams; ++i, position += 8) fields.values.push_back(ReadAt<double>(bytes, position));
    fields.bypass = ReadAt<int32>(bytes, position);
    return ::testing::AssertionSuccess();
}

class StateTest : public BundleTest {
protected:
    StateFields Current(rzhost::Plugin& plugin) {
        std::vector<char> bytes;
        StateFields fields;
        EXPECT_EQ(plugin.getState(bytes), kResultOk);
        EXPECT_TRUE(ParseState(bytes, fields));
        return fields;
    }

    static std::vector<std::string> ProgramNames(rzhost::Plugin& plugin) {
        std::vector<std::string> names(kPrograms);
        for (int32 i = 0; i < kPrograms; ++i) EXPECT_EQ(plugin.programName(kProgramNameList, i, names[i]), kResultOk);
        return names;
    }

    // Real values, one per parameter and none at its default: a normalised position that differs
    // from parameter to parameter, converted by the plug-in itself so that it lies in range and
    // on a step.
    static std::vector<double> DistinctValues(rzhost::Plugin& plugin, double shift = 0.0) {
        std::vector<double> values;
        for (int i = 0; i < kNumParams; ++i) {
            ParameterInfo info{};
            plugin.parameterInfo(i, info);
            double normalised = std::fmod(0.37 * (i + 1) + shift, 1.0);
            if (info.stepCount == 1) normalised = info.defaultNormalizedValue < 0.5 ? 1.0 : 0.0;
            values.push_back(plugin.controller()->normalizedParamToPlain(static_cast<ParamID>(i), normalised));
        }
        return values;
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(StateTest, FreshInstanceTakesBackEveryParameterAndTheCurrentProgram) {
    rzhost::Plugin source;
    Open(source);
    const std::vector<char> chosen =
        StateWriter().Tag().Int(5).Int(10).Text("Brass Lead").Values(DistinctValues(source)).Int(0).Bytes();
    ASSERT_EQ(source.setState(chosen), kResultOk);
    // Edits the host makes afterwards belong to the state as well.
    ASSERT_EQ(source.setParamNormalized(kVolumeEnsemble, 0.9), kResultOk);
    ASSERT_EQ(source.setParamNormalized(kEnsStrings2, 1.0), kResultOk);
    std::vector<char> saved;
    ASSERT_EQ(source.getState(saved), kResultOk);
    StateFields fields;
    ASSERT_TRUE(ParseState(saved, fields));
    EXPECT_EQ(fields.program, 5);
    EXPECT_EQ(fields.name, "Brass Lead");
    EXPECT_EQ(fields.bypass, 0);

    rzhost::Plugin restored;
    Open(restored);
    ASSERT_EQ(restored.setState(saved), kResultOk);
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_DOUBLE_EQ(restored.getParamNormalized(i), source.getParamNormalized(i)) << i;
    EXPECT_DOUBLE_EQ(restored.getParamNormalized(kVolumeEnsemble), 0.9);
    std::vector<char> again;
    ASSERT_EQ(restored.getState(again), kResultOk);
    EXPECT_EQ(again, saved);
    std::string name;
    ASSERT_EQ(restored.programName(kProgramNameList, 5, name), kResultOk);
    EXPECT_EQ(name, "Brass Lead");
}

TEST_F(StateTest, OlderLayoutOfBareValuesRestoresThemAndKeepsTheProgram) {
    rzhost::Plugin plugin;
    Open(plugin);
    const StateFields before = Current(plugin);
    const std::vector<std::string> names = ProgramNames(plugin);
    const std::vector<double> values = DistinctValues(plugin);
    ASSERT_EQ(plugin.setState(StateWriter().Values(values).Int(0).Bytes()), kResultOk);

    const StateFields after = Current(plugin);
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_DOUBLE_EQ(after.values[i], values[i]) << i;
        EXPECT_DOUBLE_EQ(plugin.getParamNormalized(i), plugin.controller()->plainParamToNormalized(i, values[i])) << i;
    }
    EXPECT_EQ(after.program, before.program);
    EXPECT_EQ(ProgramNames(plugin), names);
}

// A restored state reaches the engine at once: the same note sounds or not with the restored volume.
TEST_F(StateTest, RestoredStateReachesTheEngine) {
    for (double volume : {0.0, 1.0}) {
        rzhost::Plugin plugin;
        Open(plugin);
        std::vector<double> values = Current(plugin).values;
        values[kVolumePercussive] = volume;
        values[kPercElectricPiano] = 1.0;
        ASSERT_EQ(plugin.setState(StateWriter().Tag().Int(0).Int(4).Text("Init").Values(values).Int(0).Bytes()),
                  kResultOk);
        plugin.noteOn(0, kMiddleC, 1.0f);
        const double peak = Peak(plugin);
        if (volume == 0.0) {
            EXPECT_LT(peak, 1e-9);
        } else {
            EXPECT_GT(peak, 1e-3);
        }
    }
}

// A stream that holds a state only in part, bypass flag included, fails before anything changes:
// no value, no current program, no program name.
TEST_F(StateTest, StreamCutShortFailsAndChangesNothing) {
    rzhost::Plugin plugin;
    Open(plugin);
    const StateFields before = Current(plugin);
    const std::vector<std::string> namesBefore = ProgramNames(plugin);
    const std::vector<double> target = DistinctValues(plugin, 0.5);
    const std::vector<char> layouts[] = {
        StateWriter().Tag().Int(5).Int(10).Text("Brass Lead").Values(target).Int(0).Bytes(),
        StateWriter().Values(target).Int(0).Bytes(),
    };
    for (const std::vector<char>& whole : layouts) {
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_NE(plugin.setState(std::vector<char>(whole.begin(), whole.begin() + length)), kResultOk);
            const StateFields after = Current(plugin);
            ASSERT_EQ(after.values, before.values);
            ASSERT_EQ(after.program, before.program);
            ASSERT_EQ(after.name, before.name);
        }
        EXPECT_EQ(ProgramNames(plugin), namesBefore);
    }
    ASSERT_EQ(plugin.setState(layouts[0]), kResultOk);
    EXPECT_EQ(Current(plugin).values, target);
}

// A host may keep several states in one stream and hand it over standing at ours: the state and
// its bypass flag are read from there, never from a position counted from the stream's start, and
// the stream is left just after the flag for whoever reads next.
TEST_F(StateTest, AStateInsideALargerStreamIsReadFromWhereTheStreamStands) {
    rzhost::Plugin plugin;
    Open(plugin);
    struct Case {
        size_t prefix;
        bool withFlag;
        const char* after;  // what the host keeps behind our state
        tresult result;
    };
    const Case cases[] = {
        {0, true, "", kResultOk},
        {16, true, "", kResultOk},
        {16, true, "NEXT STATE", kResultOk},
        {1000, true, "NEXT STATE", kResultOk},
        {16, false, "", kResultFalse},
    };
    int32 program = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        ++program;  // every case restores other values into another program
        const std::vector<double> target = DistinctValues(plugin, 0.1 * program);
        StateWriter ours;
        ours.Tag().Int(program).Int(4).Text("Keys").Values(target);
        if (c.withFlag) ours.Int(0);
        std::vector<char> bytes(c.prefix, 'x');
        bytes.insert(bytes.end(), ours.Bytes().begin(), ours.Bytes().end());
        bytes.insert(bytes.end(), c.after, c.after + std::strlen(c.after));
        IPtr<MemoryStream> stream = owned(new MemoryStream(bytes.data(), static_cast<TSize>(bytes.size())));
        ASSERT_EQ(stream->seek(static_cast<int64>(c.prefix), IBStream::kIBSeekSet, nullptr), kResultOk);
        ASSERT_EQ(plugin.component()->setState(stream), c.result);
        const StateFields now = Current(plugin);
        EXPECT_EQ(now.values == target, c.result == kResultOk);
        EXPECT_EQ(now.program == program, c.result == kResultOk);
        if (c.result != kResultOk) continue;
        int64 position = 0;
        ASSERT_EQ(stream->tell(&position), kResultOk);
        EXPECT_EQ(position, static_cast<int64>(c.prefix + ours.Bytes().size()));
    }
}

// Whatever bytes arrive, the plug-in neither crashes nor leaves a parameter outside its range, and
// it still plays.
TEST_F(StateTest, RandomBytesNeverBreakTheInstrument) {
    rzhost::Plugin plugin;
    Open(plugin);
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> length(0, 700);
    for (int attempt = 0; attempt < 400; ++attempt) {
        StateWriter writer;
        // A quarter carry the tag, a quarter the tag and a plausible header, the rest nothing.
        if (attempt % 4 == 1) writer.Tag();
        if (attempt % 4 == 2) writer.Tag().Int(attempt % kPrograms).Int(attempt % 80);
        std::string noise(length(random), '\0');
        for (char& c : noise) c = static_cast<char>(byte(random));
        writer.Text(noise);
        plugin.setState(writer.Bytes());
        for (int i = 0; i < kNumParams; ++i) {
            const double normalised = plugin.getParamNormalized(i);
            ASSERT_TRUE(normalised >= 0.0 && normalised <= 1.0) << "attempt " << attempt << " parameter " << i;
        }
    }
    const StateFields after = Current(plugin);
    EXPECT_TRUE(after.program >= 0 && after.program < kPrograms) << after.program;
    EXPECT_LE(after.name.size(), kNameBufferChars);
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_TRUE(std::isfinite(after.values[i])) << i;
        const double lowest = plugin.controller()->normalizedParamToPlain(i, 0.0);
        const double highest = plugin.controller()->normalizedParamToPlain(i, 1.0);
        EXPECT_TRUE(after.values[i] >= lowest && after.values[i] <= highest)
            << "parameter " << i << " at " << after.values[i];
    }
    plugin.parameterChange(kVolumePercussive, 0, 0.5);
    plugin.parameterChange(kPercElectricPiano, 0, 1.0);
    plugin.noteOn(0, kMiddleC, 1.0f);
    const double peak = Peak(plugin);
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_GT(peak, 1e-3);
}

// Tagged headers no writer of ours produces: a program index outside the list applies the values to
// the current program and renames none; a name longer than 63 bytes is cut to 63; a negative or
// oversized name length reads no values.
TEST_F(StateTest, HostileHeadersStayInsideTheProgramsAndTheNameBuffer) {
    const std::string longName(200, 'x');
    const std::string exactName(kNameBufferChars, 'n');
    struct Case {
        const char* what;
        int32 program;
        int32 nameLength;
        std::string nameBytes;
        bool accepted;
        int32 expectedProgram;  // -1: the program current before
        std::string expectedName;
    };
    const Case cases[] = {
        {"index 64", 64, 8, "Far Away", true, -1, ""},
        {"index -1", -1, 8, "Far Away", true, -1, ""},
        {"largest index", INT_MAX, 8, "Far Away", true, -1, ""},
        {"smallest index", INT_MIN, 8, "Far Away", true, -1, ""},
        {"name of 200 bytes", 7, 200, longName, true, 7, longName.substr(0, kNameBufferChars)},
        {"name of 64 bytes", 8, 64, exactName + "z", true, 8, exactName},
        {"name of 63 bytes", 9, 63, exactName, true, 9, exactName},
        {"name length -1", 10, -1, "", false, -2, ""},
        {"name length INT_MIN", 11, INT_MIN, "", false, -2, ""},
        {"name longer than the stream", 12, 100000, "short", false, -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rzhost::Plugin plugin;
        Open(plugin);
        const StateFields before = Current(plugin);
        const std::vector<std::string> namesBefore = ProgramNames(plugin);
        const std::vector<double> values = DistinctValues(plugin);
        const std::vector<char> state =
            StateWriter().Tag().Int(c.program).Int(c.nameLength).Text(c.nameBytes).Values(values).Int(0).Bytes();
        EXPECT_EQ(plugin.setState(state) == kResultOk, c.accepted);

        const StateFields after = Current(plugin);
        const std::vector<std::string> namesAfter = ProgramNames(plugin);
        for (int i = 0; i < kNumParams; ++i)
            EXPECT_DOUBLE_EQ(after.values[i], c.accepted ? values[i] : before.values[i]) << i;
        if (c.expectedProgram == -1) {
            EXPECT_EQ(after.program, before.program);
            EXPECT_EQ(namesAfter, namesBefore);
        } else if (c.expectedProgram >= 0) {
            EXPECT_EQ(after.program, c.expectedProgram);
            EXPECT_EQ(namesAfter[c.expectedProgram], c.expectedName);
            EXPECT_EQ(after.name, c.expectedName);
        }
        // Whatever happened to the named program, every other one keeps its name.
        for (int32 i = 0; i < kPrograms; ++i) {
            if (i == c.program) continue;
            EXPECT_EQ(namesAfter[i], namesBefore[i]) << "program " << i;
        }
    }
}

}  // namespace
