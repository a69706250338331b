// The factory bank as it ships in the built bundle: a fresh instance names its programs from it,
// a missing startup bank falls back to it, and every one of its programs makes a sound. And the
// whole bank as our own host keeps it between runs: taken from one instance and given to a new one,
// every program and the current one come back; a bank cut short or damaged changes nothing.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "IPlugFxFormat.h"
#include "host_bundle.h"
#include "program_state.h"
#include "rz.param.h"
#include "rz_fixture.h"

namespace {

constexpr Steinberg::Vst::ProgramListID kProgramList = 65537;
constexpr int kPrograms = 64;

const std::string kFactoryBank = std::string(RZ_TEST_BUNDLE) + "/Contents/Resources/init.fxb";

// The program names of the readable table the bank is generated from, in order.
std::vector<std::string> tableNames() {
    const auto table = std::filesystem::path(__FILE__).parent_path().parent_path() / "resources/programs.txt";
    std::ifstream in(table);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '[') names.push_back(line.substr(1, line.find(']') - 1));
    return names;
}

std::vector<std::string> programNames(const rzhost::Plugin& plugin) {
    std::vector<std::string> names;
    for (int i = 0; i < kPrograms; ++i) {
        std::string name;
        EXPECT_EQ(plugin.programName(kProgramList, i, name), Steinberg::kResultOk) << i;
        names.push_back(name);
    }
    return names;
}

TEST_F(BundleTest, FreshInstanceNamesItsProgramsFromTheFactoryBank) {
    const std::vector<std::string> expected = tableNames();
    ASSERT_EQ(expected.size(), static_cast<size_t>(kPrograms));
    rzhost::Plugin plugin;
    Open(plugin);
    EXPECT_EQ(programNames(plugin), expected);
    EXPECT_EQ(plugin.teardown(), Steinberg::kResultOk);
}

// Chooses a startup bank in the user's settings file.
void chooseStartupBank(const std::filesystem::path& home, const std::filesystem::path& bank) {
    const std::filesystem::path settings = home / "Music/Wexbrook";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "rz.ini") << "[Startup Bank]\nFile=" << bank.string() << "\n";
}

TEST_F(BundleTest, ChosenStartupBankReplacesTheFactoryBank) {
    auto maker = std::make_unique<RZ>(iplug::InstanceInfo{});
    ASSERT_TRUE(maker->LoadBankFromFXB(kFactoryBank.c_str()));
    maker->ModifyCurrentPreset("Mine");
    ASSERT_TRUE(maker->SaveBankAsFXB((home.Path() / "mine.fxb").c_str()));
    chooseStartupBank(home.Path(), home.Path() / "mine.fxb");
    rzhost::Plugin plugin;
    Open(plugin);
    std::vector<std::string> expected = tableNames();
    expected[0] = "Mine";
    EXPECT_EQ(programNames(plugin), expected);
    EXPECT_EQ(plugin.teardown(), Steinberg::kResultOk);
}

TEST_F(BundleTest, MissingStartupBankFallsBackToTheFactoryBank) {
    chooseStartupBank(home.Path(), home.Path() / "gone.fxb");
    rzhost::Plugin plugin;
    Open(plugin);
    EXPECT_EQ(programNames(plugin), tableNames());
    EXPECT_EQ(plugin.teardown(), Steinberg::kResultOk);
}

// Each program, recalled and played as a chord, is audible within half a second (slow pads
// included), stays finite and within a sane level; no two programs are the same sound.
TEST(FactoryBank, EveryProgramSoundsAndDiffersFromTheOthers) {
    constexpr double kSampleRate = 48000.0;
    constexpr int kFrames = 24000;
    rztest::Instrument instrument(kSampleRate);
    RZ& rz = instrument.rz();
    ASSERT_TRUE(rz.LoadBankFromFXB(kFactoryBank.c_str()));
    std::set<std::vector<double>> sounds;
    for (int i = 0; i < kPrograms; ++i) {
        SCOPED_TRACE(rz.GetPresetName(i));
        ASSERT_TRUE(rz.GetPreset(i)->mInitialized);
        ASSERT_TRUE(rz.RestorePreset(i));
        std::vector<double> values;
        for (int p = 0; p < rz.NParams(); ++p) values.push_back(rz.GetParam(p)->Value());
        sounds.insert(values);

        instrument.setup(kSampleRate);
        const rztest::Stereo out =
            instrument.render(kFrames, 512, {rztest::noteOn(0, 60), rztest::noteOn(0, 64), rztest::noteOn(0, 67)});
        const double loudest = std::max(rztest::peak(out.left), rztest::peak(out.right));
        EXPECT_GT(loudest, 1e-3);
        EXPECT_LT(loudest, 4.0);
        instrument.render(512, 512, {rztest::noteOff(0, 60), rztest::noteOff(0, 64), rztest::noteOff(0, 67)});
    }
    EXPECT_EQ(sounds.size(), static_cast<size_t>(kPrograms));
}

// ---------------------------------------------------------------------------------------------
// The whole bank through our own interface

using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// The live state's program and values.
rzstate::StateLayout LiveState(rzhost::Plugin& plugin, std::vector<char>& state) {
    rzstate::StateLayout layout;
    EXPECT_EQ(plugin.getState(state), kResultOk);
    EXPECT_EQ(rzstate::ReadStateLayout(reinterpret_cast<const std::uint8_t*>(state.data()),
                                       static_cast<int>(state.size()), 0, layout),
              rzstate::StateCheck::kComplete);
    return layout;
}

void ExpectSamePrograms(const rzrender::BankFile& actual, const rzrender::BankFile& expected) {
    ASSERT_EQ(actual.programs.size(), expected.programs.size());
    for (std::size_t i = 0; i < expected.programs.size(); ++i) {
        EXPECT_EQ(actual.programs[i].name, expected.programs[i].name) << "program " << i;
        EXPECT_EQ(actual.programs[i].filled, expected.programs[i].filled) << "program " << i;
        EXPECT_EQ(actual.programs[i].values, expected.programs[i].values) << "program " << i;
    }
}

// What rz does between runs: the bank and then the state of one instance given to a new one bring
// back every program, the current program and the edits not yet stored in it.
TEST_F(BundleTest, WholeBankAndStateComeBackInANewInstance) {
    rzhost::Plugin source;
    Open(source);
    ASSERT_EQ(source.setState(ProgramState(source, 5, "Brass Lead")), kResultOk);
    ASSERT_EQ(source.setState(ProgramState(source, 9, "Soft Pad")), kResultOk);
    ASSERT_EQ(source.setState(ProgramState(source, 2, "Keys")), kResultOk);
    ASSERT_EQ(source.setParamNormalized(kVolumeEnsemble, 0.9), kResultOk);  // an edit not stored in program 2
    std::vector<char> bank, state;
    ASSERT_EQ(source.getBank(bank), kResultOk);
    const rzstate::StateLayout live = LiveState(source, state);
    const rzrender::BankFile written = ReadBank(bank);
    ASSERT_EQ(written.programs.size(), static_cast<size_t>(kPrograms));
    EXPECT_EQ(written.programs[5].name, "Brass Lead");
    EXPECT_EQ(written.programs[9].name, "Soft Pad");
    EXPECT_NE(written.programs[5].values, written.programs[9].values);

    rzhost::Plugin restored;
    Open(restored);
    ASSERT_NE(programNames(restored), programNames(source));
    ASSERT_EQ(restored.setBank(bank), kResultOk);
    EXPECT_EQ(programNames(restored), programNames(source));
    std::vector<char> restoredBank, restoredState;
    const rzstate::StateLayout current = LiveState(restored, restoredState);
    EXPECT_EQ(current.program, 2);
    // The host's copy of the values follows the bank's current program at once.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_DOUBLE_EQ(
            restored.getParamNormalized(i),
            restored.controller()->plainParamToNormalized(
                i, rzstate::ValueAt(reinterpret_cast<const std::uint8_t*>(restoredState.data()), current, i)))
            << i;

    ASSERT_EQ(restored.setState(state), kResultOk);
    ASSERT_EQ(restored.getBank(restoredBank), kResultOk);
    ExpectSamePrograms(ReadBank(restoredBank), written);
    EXPECT_EQ(LiveState(restored, restoredState).program, live.program);
    EXPECT_EQ(restoredState, state);
    EXPECT_DOUBLE_EQ(restored.getParamNormalized(kVolumeEnsemble), 0.9);
}

// A bank image that is cut anywhere, another plug-in's, names no program as current, or is noise
// is refused, and the instance keeps every program, its current program and its values.
TEST_F(BundleTest, CutOrDamagedBankIsRefusedAndChangesNothing) {
    using namespace iplug::fxformat;
    rzhost::Plugin source;
    Open(source);
    ASSERT_EQ(source.setState(ProgramState(source, 5, "Brass Lead")), kResultOk);
    std::vector<char> bank;
    ASSERT_EQ(source.getBank(bank), kResultOk);

    auto withField = [&](int offset, std::uint32_t bigEndian) {
        std::vector<char> changed = bank;
        for (int i = 0; i < 4; ++i) changed[offset + i] = static_cast<char>(bigEndian >> (24 - 8 * i));
        return changed;
    };
    auto cutTo = [&](std::size_t size) { return std::vector<char>(bank.begin(), bank.begin() + size); };
    std::vector<char> noise(bank.size());
    std::mt19937 random(20240917);
    for (char& c : noise) c = static_cast<char>(random());
    std::vector<char> hugeName = bank;  // the first program's name claims more bytes than the bank has
    const std::int32_t nameLength = 0x7FFFFFF0;
    std::memcpy(hugeName.data() + kBankPayloadOffset + kVersionMarkerBytes, &nameLength, sizeof nameLength);

    const struct Case {
        const char* what;
        std::vector<char> image;
    } kCases[] = {
        {"empty", {}},
        {"cut in the header", cutTo(kBankPayloadOffset - 1)},
        {"cut after the version marker", cutTo(kBankPayloadOffset + kVersionMarkerBytes)},
        {"cut in the middle", cutTo(bank.size() / 2)},
        {"cut by one byte", cutTo(bank.size() - 1)},
        {"another plug-in's", withField(kUniqueIDOffset, MagicOf("Othr"))},
        {"current program 64", withField(kBankCurrentProgramOffset, 64)},
        {"current program -1", withField(kBankCurrentProgramOffset, 0xFFFFFFFF)},
        {"a name longer than the bank", hugeName},
        {"noise", noise},
    };
    rzhost::Plugin target;
    Open(target);
    ASSERT_EQ(target.setParamNormalized(kVolumeEnsemble, 0.9), kResultOk);
    std::vector<char> bankBefore, stateBefore, bankAfter, stateAfter;
    ASSERT_EQ(target.getBank(bankBefore), kResultOk);
    ASSERT_EQ(target.getState(stateBefore), kResultOk);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(target.setBank(c.image), kResultFalse);
        ASSERT_EQ(target.getBank(bankAfter), kResultOk);
        ASSERT_EQ(target.getState(stateAfter), kResultOk);
        EXPECT_EQ(bankAfter, bankBefore);
        EXPECT_EQ(stateAfter, stateBefore);
    }
    EXPECT_EQ(target.setBank(bank), kResultOk) << "the whole image is taken";
    EXPECT_EQ(programNames(target), programNames(source));
}

}  // namespace
