// The factory bank as it ships in the built bundle: a fresh instance names its programs from it,
// a missing startup bank falls back to it, and every one of its programs makes a sound.

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host_bundle.h"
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

}  // namespace
