// rz against a real JACK server on the dummy backend: it plays what its MIDI input receives, in
// time, without xruns under a full chord; it keeps its state, every program of the bank included,
// through quit and restart; it follows a change of the server's period; it plays again when the
// server is restarted, and quits with a message when the server goes away for good.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "jack_session.h"
#include "program_state.h"
#include "render/pluginsession.h"
#include "standalone/programlabel.h"
#include "standalone/savedstate.h"
#include "test_home.h"

namespace {

using namespace jacksession;

constexpr int kPeriod = 256;
constexpr int kStartMs = 10000;
constexpr int kQuitMs = 10000;
constexpr int kRetryMs = 5000;  // how long rz waits for a server that went away to come back
constexpr float kSilence = 1e-6f;

std::vector<char> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

rzstandalone::SavedState ReadSaved(const std::filesystem::path& path) {
    rzstandalone::SavedState saved;
    EXPECT_TRUE(rzstandalone::decodeSavedState(ReadFile(path), saved));
    return saved;
}

// The first frame of a recording, from `from` on, where either channel is not silent; -1 if none.
long FirstSound(const Recorder& recorder, std::size_t from) {
    for (std::size_t f = from; f < recorder.Frames(); ++f)
        if (std::fabs(recorder.Channel(0)[f]) > kSilence || std::fabs(recorder.Channel(1)[f]) > kSilence)
            return static_cast<long>(f);
    return -1;
}

float Peak(const Recorder& recorder, std::size_t from, std::size_t to) {
    float peak = 0.f;
    for (int c = 0; c < 2; ++c)
        for (std::size_t f = from; f < std::min(to, recorder.Frames()); ++f)
            peak = std::max(peak, std::fabs(recorder.Channel(c)[f]));
    return peak;
}

class StandaloneJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!server.Start(kPeriod, error)) GTEST_SKIP() << "jackd cannot run on this machine: " << error;
        dataHome = home.Path() / "data";
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }

    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    // Starts rz headless and waits until it plays.
    void StartRz(ChildProcess& rz, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {RZ_STANDALONE_TOOL, "--no-window", "--driver", "jack"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(rz.Start(args));
        ASSERT_TRUE(rz.WaitForOutput("rz: playing", kStartMs)) << rz.Output();
    }

    // The sender feeding rz's MIDI input and the recorder taking its outputs.
    void Wire(NoteSender& sender, Recorder& recorder) {
        ASSERT_TRUE(sender.Open());
        ASSERT_TRUE(recorder.Open());
        ASSERT_TRUE(sender.ConnectTo("rz:midi_in"));
        ASSERT_TRUE(recorder.ConnectFrom("rz:out_1", "rz:out_2"));
    }

    std::filesystem::path StateFile() const { return dataHome / "rz" / "state"; }

    ScopedTestHome home;
    Server server;
    std::filesystem::path dataHome;
};

TEST_F(StandaloneJackTest, PlaysNotesInTimeAndAFullChordWithoutXruns) {
    ChildProcess rz;
    StartRz(rz, {"--connect"});
    EXPECT_NE(rz.Output().find("MIDI input: rz:midi_in"), std::string::npos) << rz.Output();
    for (const char* connection : {"rz:out_1 (to system:playback_1)", "rz:out_2 (to system:playback_2)"})
        EXPECT_NE(rz.Output().find(connection), std::string::npos) << rz.Output();
    NoteSender sender;
    Recorder recorder(14);
    Wire(sender, recorder);
    recorder.Record();
    SleepMs(300);

    // One note at a known frame: silence before it, sound within one period after it.
    const jack_nframes_t noteFrame = sender.Send({{0x90, 60, 110}}, 100);
    ASSERT_NE(noteFrame, 0u);
    SleepMs(500);
    const long offset = static_cast<long>(noteFrame - recorder.FirstFrame());
    ASSERT_GT(offset, 0);
    EXPECT_EQ(FirstSound(recorder, 0), FirstSound(recorder, static_cast<std::size_t>(offset)))
        << "sound before the note was sent";
    const long onset = FirstSound(recorder, static_cast<std::size_t>(offset));
    ASSERT_GE(onset, offset);
    EXPECT_LT(onset - offset, kPeriod) << "the note sounded " << onset - offset << " frames late";
    EXPECT_GT(Peak(recorder, static_cast<std::size_t>(onset), static_cast<std::size_t>(onset) + kSampleRate / 4),
              0.01f);
    sender.Send({{0x80, 60, 0}}, 0);

    // Every voice at once for a few seconds. On a machine busy with other work the kernel may wake
    // the server late now and then, which JACK counts as an xrun too; an instrument too slow for
    // the period misses every window, so one clean window out of a few is asked for.
    constexpr int kWindows = 5;
    constexpr int kWindowMs = 2000;
    const std::size_t chordStart = recorder.Frames();
    ASSERT_NE(sender.Send(Chord(36, 64, true), 0), 0u);
    std::vector<int> xruns;
    while (xruns.size() < kWindows && (xruns.empty() || xruns.back() > 0)) {
        recorder.ClearXruns();
        SleepMs(kWindowMs);
        xruns.push_back(recorder.Xruns());
    }
    sender.Send(Chord(36, 64, false), 0);
    EXPECT_GT(Peak(recorder, chordStart, recorder.Frames()), 0.05f);
    EXPECT_EQ(xruns.back(), 0) << "xruns in each window of " << kWindowMs << " ms: " << ::testing::PrintToString(xruns);
    recorder.Stop();

    rz.Signal(SIGINT);
    EXPECT_EQ(rz.WaitExit(kQuitMs), 0) << rz.Output();
    EXPECT_NE(rz.Output().find("audio thread load"), std::string::npos) << rz.Output();
}

// A program that rz's command line renamed and filled stays so in later runs where another program
// is current: the whole bank is kept, not only the current program.
TEST_F(StandaloneJackTest, StateSurvivesQuitAndRestart) {
    const std::filesystem::path mine = home.Path() / "mine.fxb";
    std::vector<char> mineBank;
    {
        rzrender::PluginSession session("rz");
        ASSERT_TRUE(session.load(RZ_TEST_BUNDLE).ok());
        ASSERT_EQ(session.plugin().setState(ProgramState(session.plugin(), 9, "Mine Nine")), Steinberg::kResultOk);
        ASSERT_EQ(session.plugin().getBank(mineBank), Steinberg::kResultOk);
        std::ofstream(mine, std::ios::binary).write(mineBank.data(), static_cast<std::streamsize>(mineBank.size()));
    }
    const struct Case {
        std::vector<std::string> options;
        int signal;
        int program;  // current when rz quits
    } kRuns[] = {
        {{"--bank", mine.string(), "--program", "9"}, SIGTERM, 9}, {{"--program", "5"}, SIGTERM, 5}, {{}, SIGINT, 5}};
    std::vector<rzstandalone::SavedState> saved;
    for (const Case& run : kRuns) {
        ChildProcess rz;
        StartRz(rz, run.options);
        rz.Signal(run.signal);
        ASSERT_EQ(rz.WaitExit(kQuitMs), 0) << rz.Output();
        EXPECT_NE(rz.Output().find("rz: state saved"), std::string::npos) << rz.Output();
        saved.push_back(ReadSaved(StateFile()));
        rzstandalone::ProgramLabel label;
        ASSERT_TRUE(rzstandalone::programLabelOf(saved.back().state, label));
        EXPECT_EQ(label.index, run.program);
        EXPECT_NE(rz.Output().find("rz: program " + std::to_string(run.program) + " \"" + label.name + "\""),
                  std::string::npos)
            << rz.Output();
    }
    EXPECT_EQ(saved[1].state, saved[2].state);
    const rzrender::BankFile first = ReadBank(saved[1].bank), last = ReadBank(saved[2].bank);
    const rzrender::BankFile given = ReadBank(mineBank);
    const rzrender::BankProgram& nine = given.programs.at(9);
    for (const rzrender::BankFile& bank : {first, last}) {
        ASSERT_EQ(bank.programs.size(), 64u);
        EXPECT_EQ(bank.programs[9].name, "Mine Nine");
        EXPECT_EQ(bank.programs[9].values, nine.values);
    }
    for (std::size_t i = 0; i < first.programs.size(); ++i) {
        EXPECT_EQ(last.programs[i].name, first.programs[i].name) << i;
        EXPECT_EQ(last.programs[i].values, first.programs[i].values) << i;
    }
    // Only the state itself is left behind: the new one was written aside and renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataHome / "rz"), {}), 1);
}

TEST_F(StandaloneJackTest, FollowsAPeriodChangeAndQuitsWhenTheServerGoesAway) {
    ChildProcess rz;
    StartRz(rz, {"--program", "3"});
    NoteSender sender;
    Recorder recorder(4);
    Wire(sender, recorder);
    ASSERT_EQ(jack_set_buffer_size(recorder.Client(), kPeriod / 2), 0);
    ASSERT_TRUE(rz.WaitForOutput("128 frames a period", kStartMs)) << rz.Output();
    recorder.Record();
    sender.Send({{0x90, 64, 100}}, 10);
    SleepMs(400);
    EXPECT_GT(Peak(recorder, 0, recorder.Frames()), 0.01f) << "nothing plays after the period changed";
    recorder.Stop();

    ASSERT_GE(server.Stop(), 0);
    EXPECT_EQ(rz.WaitExit(kQuitMs + kRetryMs), 1) << rz.Output();
    EXPECT_NE(rz.Output().find("the JACK server went away"), std::string::npos) << rz.Output();
    EXPECT_NE(rz.Output().find("(the state is saved)"), std::string::npos) << rz.Output();
    rzstandalone::ProgramLabel label;
    ASSERT_TRUE(rzstandalone::programLabelOf(ReadSaved(StateFile()).state, label));
    EXPECT_EQ(label.index, 3);
}

// A server restarted while rz waits for it: rz joins the new one, plays, and quits cleanly later.
TEST_F(StandaloneJackTest, PlaysAgainWhenTheServerIsRestarted) {
    ChildProcess rz;
    StartRz(rz);
    ASSERT_GE(server.Stop(), 0);
    ASSERT_TRUE(rz.WaitForOutput("trying to play again", kQuitMs)) << rz.Output();
    std::string error;
    ASSERT_TRUE(server.Restart(kPeriod, error)) << error;
    ASSERT_TRUE(rz.WaitForOutput("rz: playing again", kRetryMs)) << rz.Output();

    NoteSender sender;
    Recorder recorder(4);
    Wire(sender, recorder);
    recorder.Record();
    sender.Send({{0x90, 64, 100}}, 10);
    SleepMs(400);
    EXPECT_GT(Peak(recorder, 0, recorder.Frames()), 0.01f) << "nothing plays on the restarted server";
    recorder.Stop();

    rz.Signal(SIGTERM);
    EXPECT_EQ(rz.WaitExit(kQuitMs), 0) << rz.Output();
    EXPECT_NE(rz.Output().find("rz: state saved"), std::string::npos) << rz.Output();
}

}  // namespace
