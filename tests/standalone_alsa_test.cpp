// rz's ALSA side without sound hardware: the device-opening logic against ALSA's null device, and
// the clear error for a device that is not there, from the class and from the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "jack_session.h"
#include "standalone/alsadevice.h"
#include "test_home.h"

namespace {

using rzstandalone::AlsaDevice;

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
    setenv("XDG_DATA_HOME", (home.Path() / "data").c_str(), 1);
    {
        jacksession::ChildProcess rz;
        ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--no-window", "--driver", "alsa", "--device", "rz-no-such-device"}));
        EXPECT_EQ(rz.WaitExit(10000), 1);
        EXPECT_NE(rz.Output().find("rz: error: there is no ALSA audio device \"rz-no-such-device\""), std::string::npos)
            << rz.Output();
    }
    // A damaged state is kept aside, and the new one saved in its place.
    const std::filesystem::path state = home.Path() / "data" / "rz" / "state";
    std::filesystem::create_directories(state.parent_path());
    std::ofstream(state) << "not a state";
    {
        jacksession::ChildProcess rz;
        ASSERT_TRUE(rz.Start({RZ_STANDALONE_TOOL, "--no-window", "--driver", "alsa", "--device", "null"}));
        ASSERT_TRUE(rz.WaitForOutput("rz: playing", 10000)) << rz.Output();
        EXPECT_NE(rz.Output().find("could not be restored; it is kept as \"" + state.string() + ".unreadable\""),
                  std::string::npos)
            << rz.Output();
        EXPECT_NE(rz.Output().find("ALSA audio device \"null\" at 48000 Hz, 256 frames a period"), std::string::npos)
            << rz.Output();
        rz.Signal(SIGTERM);
        EXPECT_EQ(rz.WaitExit(10000), 0) << rz.Output();
        std::ifstream saved(state, std::ios::binary);
        std::string head(8, '\0');
        saved.read(head.data(), 8);
        EXPECT_EQ(head, "RZ_1.0.0");
    }
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
