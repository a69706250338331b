// Real-time factor (seconds of audio rendered per second of CPU) of the instrument in blocks of
// 512 frames: a full load, an idle instrument, a light load and a release tail at 48 kHz; the full
// load at other rates; how the cost grows with the voices; and the memory the tables and each
// instance take.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <memory>

#include "scenarios.h"

namespace {

using namespace rzbench;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The fastest stretch of a run. Other work on a shared machine only ever slows a stretch down, so
// the fastest one is the closest to the instrument's own cost; the average shows what the machine
// gave at the time.
class FastestStretch {
public:
    static constexpr int kBlocks = 32;  // about a third of a second of audio at 48 kHz

    // Called after every block.
    void blockDone() {
        if (++blocks < kBlocks) return;
        const double now = threadCpuSeconds();
        fastest = std::min(fastest, now - start);
        start = now;
        blocks = 0;
    }
    // Seconds of audio per CPU second in the fastest whole stretch; 0 when none was whole.
    double realtime(double rate) const {
        return fastest < kNoStretch ? kBlocks * kBlock / rate / fastest : 0.0;
    }

private:
    static constexpr double kNoStretch = 1e30;
    double start = threadCpuSeconds();
    double fastest = kNoStretch;
    int blocks = 0;
};

// One block per iteration; the counters divide the audio rendered by the CPU time spent, over the
// whole run (realtime) and in its fastest stretch (best_realtime).
void renderBlocks(benchmark::State& state, rztest::Instrument& inst, double rate = kRate) {
    std::vector<double> left(kBlock), right(kBlock);
    double* channels[2] = {left.data(), right.data()};
    FastestStretch stretch;
    for (auto _ : state) {
        inst.rz().ProcessBlock(nullptr, channels, kBlock);
        benchmark::DoNotOptimize(left.data());
        stretch.blockDone();
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["realtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
    state.counters["best_realtime"] = stretch.realtime(rate);
    state.counters["ns_per_sample"] =
        benchmark::Counter(frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// CPU seconds per sample of `blocks` blocks.
double cpuPerSample(rztest::Instrument& inst, int blocks) {
    std::vector<double> left(kBlock), right(kBlock);
    double* channels[2] = {left.data(), right.data()};
    const double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) {
        inst.rz().ProcessBlock(nullptr, channels, kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    return (threadCpuSeconds() - start) / (static_cast<double>(blocks) * kBlock);
}

void BM_FullLoad64Voices(benchmark::State& state) {
    rztest::Instrument inst(kRate, kBlock);
    fullVoicing(inst);
    holdKeys(inst, RZ::kNumVoices);
    renderBlocks(state, inst);
}

void BM_FullVoicingNoNotes(benchmark::State& state) {
    rztest::Instrument inst(kRate, kBlock);
    fullVoicing(inst);
    renderBlocks(state, inst);
}

void BM_EightVoicesTwoRegisters(benchmark::State& state) {
    rztest::Instrument inst(kRate, kBlock);
    switchOn(inst, {kPercClavi, kEnsStrings1});
    holdKeys(inst, 8);
    renderBlocks(state, inst);
}

// 64 full-voiced notes are released, then ten seconds of their tail into silence are rendered
// second by second. Samples decaying into denormal numbers would make late seconds cost more
// than early ones: "slowest_second" would then fall well below "realtime".
void BM_ReleaseTailIntoSilence(benchmark::State& state) {
    constexpr int kTailSeconds = 10;
    const int blocksPerSecond = static_cast<int>(kRate) / kBlock;
    std::vector<double> left(kBlock), right(kBlock);
    double* channels[2] = {left.data(), right.data()};
    double tailCpu = 0.0, slowestSecond = 0.0, firstSecond = 0.0, lastSecond = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        rztest::Instrument inst(kRate, kBlock);
        fullVoicing(inst);
        holdKeys(inst, RZ::kNumVoices);
        inst.send(rztest::controller(0, 123, 0), 0);
        state.ResumeTiming();
        for (int second = 0; second < kTailSeconds; ++second) {
            const double start = threadCpuSeconds();
            for (int b = 0; b < blocksPerSecond; ++b) {
                inst.rz().ProcessBlock(nullptr, channels, kBlock);
                benchmark::DoNotOptimize(left.data());
            }
            const double spent = threadCpuSeconds() - start;
            tailCpu += spent;
            slowestSecond = std::max(slowestSecond, spent);
            if (second == 0) firstSecond += spent;
            if (second == kTailSeconds - 1) lastSecond += spent;
        }
    }
    const double audioPerSecond = static_cast<double>(blocksPerSecond) * kBlock / kRate;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["realtime"] = audioPerSecond * kTailSeconds * iterations / tailCpu;
    state.counters["first_second"] = audioPerSecond * iterations / firstSecond;
    state.counters["last_second"] = audioPerSecond * iterations / lastSecond;
    state.counters["slowest_second"] = audioPerSecond / slowestSecond;
}

// The full load at 44.1, 48, 96 and 192 kHz.
void BM_FullLoadAtRate(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    rztest::Instrument inst(rate, kBlock);
    fullVoicing(inst);
    holdKeys(inst, RZ::kNumVoices);
    renderBlocks(state, inst, rate);
}

// Every register with 0, 8, 16, 32 or 64 sounding voices.
void BM_VoiceSweep(benchmark::State& state) {
    rztest::Instrument inst(kRate, kBlock);
    fullVoicing(inst);
    holdKeys(inst, static_cast<int>(state.range(0)));
    renderBlocks(state, inst);
}

// The sweep's costs fitted to a line, measured side by side in one run so that a busy machine
// disturbs every point alike: the fixed cost of a sample with no voice sounding and the cost each
// sounding voice adds to it.
void BM_CostPerVoice(benchmark::State& state) {
    const int kCounts[] = {0, 8, 16, 32, 64};
    constexpr int kPoints = 5;
    constexpr int kBlocksPerPoint = 200;
    std::vector<std::unique_ptr<rztest::Instrument>> instruments;
    for (int count : kCounts) {
        instruments.push_back(std::make_unique<rztest::Instrument>(kRate, kBlock));
        fullVoicing(*instruments.back());
        holdKeys(*instruments.back(), count);
    }
    double seconds[kPoints] = {};
    for (auto _ : state)
        for (int p = 0; p < kPoints; ++p) seconds[p] += cpuPerSample(*instruments[p], kBlocksPerPoint);
    double meanVoices = 0.0, meanSeconds = 0.0;
    for (int p = 0; p < kPoints; ++p) {
        meanVoices += kCounts[p] / static_cast<double>(kPoints);
        meanSeconds += seconds[p] / static_cast<double>(kPoints);
    }
    double covariance = 0.0, variance = 0.0, worstResidual = 0.0;
    for (int p = 0; p < kPoints; ++p) {
        covariance += (kCounts[p] - meanVoices) * (seconds[p] - meanSeconds);
        variance += (kCounts[p] - meanVoices) * (kCounts[p] - meanVoices);
    }
    const double slope = covariance / variance, fixed = meanSeconds - slope * meanVoices;
    for (int p = 0; p < kPoints; ++p)
        worstResidual = std::max(worstResidual, std::fabs(seconds[p] - (fixed + slope * kCounts[p])) / seconds[p]);
    const double runs = static_cast<double>(state.iterations());
    state.counters["fixed_ns_per_sample"] = 1e9 * fixed / runs;
    state.counters["ns_per_voice_sample"] = 1e9 * slope / runs;
    // How far the worst point lies off the line, as a fraction of its cost: small when cost is linear.
    state.counters["worst_off_line"] = worstResidual;
}

// The process-wide tables (the wave sets, and per sample rate the phase increments, the wave-set
// choice and the brass filter's tangents) and what one more instance adds on the heap: its own
// object, its chorus lines and queues, and everything its framework levels allocate.
void BM_Memory(benchmark::State& state) {
    auto first = std::make_unique<rztest::Instrument>(kRate, kBlock);
    double instanceBytes = 0.0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto another = std::make_unique<rztest::Instrument>(kRate, kBlock);
        instanceBytes = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(another.get());
    }
    state.counters["wave_sets_bytes"] = sizeof(double) * OscBank::kWaveSets * OscBank::kWaveLength;
    state.counters["tables_per_rate_bytes"] = sizeof(OscBank::PitchTables) + sizeof(VCF::TanTable);
    state.counters["instance_bytes"] = instanceBytes;
    state.counters["instance_object_bytes"] = sizeof(RZ);
}

}  // namespace

BENCHMARK(BM_FullLoad64Voices);
BENCHMARK(BM_FullLoadAtRate)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000);
BENCHMARK(BM_VoiceSweep)->Arg(0)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_CostPerVoice)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(1);
BENCHMARK(BM_FullVoicingNoNotes);
BENCHMARK(BM_EightVoicesTwoRegisters);
BENCHMARK(BM_ReleaseTailIntoSilence)->Unit(benchmark::kMillisecond);
