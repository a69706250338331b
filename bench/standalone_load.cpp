// How busy rz keeps the audio thread: rz runs headless on a JACK server of its own on the dummy
// backend at 48 kHz, holds a 64-voice chord on a program with sustaining registers, and reports its
// audio thread's load; then the shortest period that holds the chord for a whole run without an
// xrun is looked for. A measurement of the live system, not a test: it asserts nothing.
//
//   rz_standalone_load RZ [LOAD_SECONDS [XRUN_SECONDS [PERIOD ...]]]

#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "jack_session.h"

namespace {

using namespace jacksession;

constexpr int kVoices = 64;
constexpr int kLowestKey = 36;
// "Tines and Strings": percussive and ensemble registers at once, strings that sustain.
constexpr const char* kProgram = "51";

struct Run {
    bool ran = false;
    double meanLoad = 0.0;
    double peakLoad = 0.0;
    double serverLoad = 0.0;
    int xruns = 0;
};

Run holdChord(const std::string& rzPath, int period, int seconds) {
    Run run;
    Server server;
    std::string error;
    if (!server.Start(period, error)) {
        std::fprintf(stderr, "jackd: %s\n", error.c_str());
        return run;
    }
    ChildProcess rz;
    if (!rz.Start({rzPath, "--no-window", "--driver", "jack", "--program", kProgram}) ||
        !rz.WaitForOutput("rz: playing", 10000)) {
        std::fprintf(stderr, "rz did not start:\n%s\n", rz.Output().c_str());
        return run;
    }
    NoteSender sender;
    Recorder recorder(1);
    if (!sender.Open() || !recorder.Open() || !sender.ConnectTo("rz:midi_in") ||
        !recorder.ConnectFrom("rz:out_1", "rz:out_2"))
        return run;
    SleepMs(500);
    recorder.ClearXruns();
    sender.Send(Chord(kLowestKey, kVoices, true), 0);
    double serverLoad = 0.0;
    for (int s = 0; s < seconds; ++s) {
        SleepMs(1000);
        serverLoad += jack_cpu_load(recorder.Client());
    }
    run.xruns = recorder.Xruns();
    run.serverLoad = serverLoad / seconds;
    rz.Signal(SIGINT);
    rz.WaitExit(10000);
    std::smatch found;
    const std::string output = rz.Output();
    if (std::regex_search(output, found, std::regex("load ([0-9.]+) % on average, ([0-9.]+) % at most"))) {
        run.meanLoad = std::stod(found[1]);
        run.peakLoad = std::stod(found[2]);
        run.ran = true;
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rz_standalone_load RZ [LOAD_SECONDS [XRUN_SECONDS [PERIOD ...]]]\n");
        return 2;
    }
    const std::string rzPath = argv[1];
    const int loadSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int xrunSeconds = argc > 3 ? std::atoi(argv[3]) : 60;
    std::vector<int> candidates;
    for (int i = 4; i < argc; ++i) candidates.push_back(std::atoi(argv[i]));
    if (candidates.empty()) candidates = {16, 32, 64, 128, 256};

    std::printf("64 voices at 48 kHz, %d s each (rz's audio thread: mean and busiest period; JACK's DSP load)\n",
                loadSeconds);
    for (int period : {64, 128, 256}) {
        const Run run = holdChord(rzPath, period, loadSeconds);
        if (!run.ran) return 1;
        std::printf("period %4d: audio thread %5.1f %% on average, %5.1f %% at most; JACK %5.1f %%; %d xruns\n", period,
                    run.meanLoad, run.peakLoad, run.serverLoad, run.xruns);
        std::fflush(stdout);
    }
    std::printf("the shortest period holding the chord for %d s without an xrun:\n", xrunSeconds);
    for (int period : candidates) {
        const Run run = holdChord(rzPath, period, xrunSeconds);
        std::printf("period %4d: %d xruns (audio thread %.1f %% on average, %.1f %% at most)\n", period, run.xruns,
                    run.meanLoad, run.peakLoad);
        std::fflush(stdout);
        if (run.ran && run.xruns == 0) break;
    }
    return 0;
}
