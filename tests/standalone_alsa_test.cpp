// rz's ALSA side without sound hardware: the device-opening logic against ALSA's null device, and
// the clear error for a device that is not there, from the class and from the program; and, playing
// into the null device, the state files rz keeps between runs, damaged or of an older rz.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "jack_session.h"
#include "render/bankfile.h"
#include "sources/rz.stateformat.h"
#include "standalone/alsadevice.h"
#include "standalone/programlabel.h"
#include "standalone/savedstate.h"
#include "test_home.h"

namespace {

using rzstandalone::AlsaDevice;

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector.
std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each case opens ALSA's null device and checks the format it was granted. The rate and period
// must be as asked, including a period of 100 that is not a power of two. The buffer must be
// exactly two periods, and the description must name them.
TEST(StandaloneAlsa, OpensTheNullDeviceAtTheAskedRateAndPeriod) {
    const struct Case {
        int rate;
        int period;
    } kCases[] = {{48000, 256}, {44100, 64}, {96000, 1024}, {48000, 100}};
    for (const Case& c : kCases) {
        AlsaDevice::Settings settings;
        settings.pcm = "null";
        settings.sampleRate = c.rate;
        settings.periodFrames = c.period;
        AlsaDevice device(settings);
        std::string error;
        ASSERT_TRUE(device.open(error)) << error;
        const AlsaDevice::Format& format = device.format();
        EXPECT_EQ(format.rate, static_cast<unsigned>(c.rate));
        EXPECT_EQ(format.period, static_cast<snd_pcm_uframes_t>(c.period));
        EXPECT_EQ(format.buffer, 2 * format.period) << "two periods are the shortest buffer";
        EXPECT_NE(format.sampleFormat, SND_PCM_FORMAT_UNKNOWN);
        EXPECT_NE(device.describe().find(std::to_string(c.period) + " frames a period, 2 periods"), std::string::npos)
            << device.describe();
    }
}

TEST(StandaloneAlsa, NamesAMissingDevice) {
    const struct Case {
        const char* device;
        const char* says;
    } kCases[] = {{"rz-no-such-device", "there is no ALSA audio device \"rz-no-such-device\""},
                  {"hw:31", "ALSA audio device \"hw:31\""}};
    // An unknown name and a card index with no card behind it both fail to open. In each case the
    // error names the device; only the first case demands the "there is no" wording.
    for (const Case& c : kCases) {
        AlsaDevice::Settings settings;
        settings.pcm = c.device;
        AlsaDevice device(settings);
        std::string error;
        EXPECT_FALSE(device.open(error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(StandaloneAlsa, TheProgramRefusesAMissingDeviceAndPlaysIntoTheNullOne) {
    ScopedTestHome home;
    // Points the data folder into the scratch home, so the state file lands under data/rz/state
    // there.
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    {
        // First run: a device that cannot be opened ends the program with exit status 1 and the
        // error line on its output.
        jacksession::ChildProcess rz;
        ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--no-window", "--driver", "alsa", "--device", "rz-no-such-device"}));
        EXPECT_EQ(rz.WaitExit(10000), 1);
        EXPECT_NE(rz.Output().find("rz: error: there is no ALSA audio device \"rz-no-such-device\""), std::string::npos)
            << rz.Output();
    }
    // A damaged state is kept aside, and the new one saved in its place.
    const std::filesystem::path state = home.Path() / "data" / "rz" / "state";
    std::filesystem::create_directories(state.parent_path());
    // Text that cannot decode as a saved state, written before the second run.
    std::ofstream(state) << "not a state";
    {
        jacksession::ChildProcess rz;
        // The second run plays into the null device with no rate or period given, and reports
        // 48000 Hz and 256 frames. SIGTERM ends it with status 0. The state then written must
        // decode, with a non-empty bank and a state that yields a program label.
        ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--no-window", "--driver", "alsa", "--device", "null"}));
        ASSERT_TRUE(rz.WaitForOutput("rz: playing", 10000)) << rz.Output();
        EXPECT_NE(rz.Output().find("could not be restored; it is kept as \"" + state.string() + ".unreadable\""),
                  std::string::npos)
            << rz.Output();
        EXPECT_NE(rz.Output().find("ALSA audio device \"null\" at 48000 Hz, 256 frames a period"), std::string::npos)
            << rz.Output();
        rz.Signal(SIGTERM);
        EXPECT_EQ(rz.WaitExit(10000), 0) << rz.Output();
        rzstandalone::SavedState saved;
        ASSERT_TRUE(rzstandalone::decodeSavedState(ReadFile(state), saved));
        EXPECT_FALSE(saved.bank.empty());
        rzstandalone::ProgramLabel label;
        EXPECT_TRUE(rzstandalone::programLabelOf(saved.state, label));
    }
    // Removed so later tests in the same process see no leftover data folder.
    unsetenv("XDG_DATA_HOME");
}

// Before rz kept the bank, its state file held the plug-in's state alone: such a file still gives
// back the current program, its name and its values, and is saved in the new form at quit.
TEST(StandaloneAlsa, TheProgramReadsAStateFileOfAnOlderRz) {
    ScopedTestHome home;
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    const std::filesystem::path state = home.Path() / "data" / "rz" / "state";
    std::filesystem::create_directories(state.parent_path());
    // A zeroed set of values with only the first changed, so its restore can be told apart from a
    // default.
    double values[rzstate::kStateValues] = {};
    values[0] = 0.25;  // the percussive volume, off its default
    {
        // The older file is the bare plug-in state for program 7 named "Old Name", followed by a
        // zero bypass flag, with no bank around it.
        std::ofstream older(state, std::ios::binary);
        auto put = [&](const void* data, int size) { older.write(static_cast<const char*>(data), size); };
        rzstate::WriteState(put, 7, "Old Name", values);
        const int bypassed = 0;
        put(&bypassed, sizeof bypassed);
    }
    jacksession::ChildProcess rz;
    ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--no-window", "--driver", "alsa", "--device", "null"}));
    ASSERT_TRUE(rz.WaitForOutput("rz: playing", 10000)) << rz.Output();
    EXPECT_NE(rz.Output().find("rz: program 7 \"Old Name\""), std::string::npos) << rz.Output();
    // The older layout must not be treated as damaged and set aside.
    EXPECT_EQ(rz.Output().find("could not be restored"), std::string::npos) << rz.Output();
    rz.Signal(SIGTERM);
    EXPECT_EQ(rz.WaitExit(10000), 0) << rz.Output();

    rzstandalone::SavedState saved;
    // After quit the file decodes in the new form. Its state part reads as complete and carries
    // over the program, name and first value. Its bank holds the old name at program 7.
    ASSERT_TRUE(rzstandalone::decodeSavedState(ReadFile(state), saved));
    rzstate::StateLayout layout;
    ASSERT_EQ(rzstate::ReadStateLayout(reinterpret_cast<const std::uint8_t*>(saved.state.data()),
                                       static_cast<int>(saved.state.size()), 0, layout),
              rzstate::StateCheck::kComplete);
    EXPECT_EQ(layout.program, 7);
    EXPECT_EQ(std::string(layout.name, static_cast<std::size_t>(layout.nameLength)), "Old Name");
    EXPECT_EQ(rzstate::ValueAt(reinterpret_cast<const std::uint8_t*>(saved.state.data()), layout, 0), 0.25);
    rzrender::BankFile bank;
    std::string error;
    ASSERT_TRUE(rzrender::readBankFile(reinterpret_cast<const std::uint8_t*>(saved.bank.data()), saved.bank.size(),
                                       bank, error))
        << error;
    EXPECT_EQ(bank.programs[7].name, "Old Name");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
