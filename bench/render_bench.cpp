// Real-time factor (seconds of audio rendered per second of CPU) of the instrument at 48 kHz in
// blocks of 512 frames, for a full load, an idle instrument, a light load and a release tail.

#include <benchmark/benchmark.h>
#include <time.h>

#include "rz_fixture.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLowestKey = 36;

const int kAllRegisters[] = {kPercElectricPiano, kPercClavi, kPercPiano,   kPercHarmonics, kEnsBrass,
                             kEnsOrgan,          kEnsChorus, kEnsStrings1, kEnsStrings2};

void switchOn(rztest::Instrument& inst, std::initializer_list<int> params) {
    for (int p : params) inst.set(p, 1);
}

// Every register, tremolo and both chorus switches; vibrato stays on (its default).
void fullVoicing(rztest::Instrument& inst) {
    for (int p : kAllRegisters) inst.set(p, 1);
    switchOn(inst, {kPercTremolo, kChorusPhasePercussive, kChorusPhaseEnsemble});
    inst.set(kElectricPianoKeyClick, 0.5);
}

void holdKeys(rztest::Instrument& inst, int count) {
    std::vector<rztest::Event> events;
    for (int i = 0; i < count; ++i) events.push_back(rztest::noteOn(i, kLowestKey + i));
    inst.render(kBlock * 4, kBlock, events);
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One block per iteration; the counter divides the audio rendered by the CPU time spent.
void renderBlocks(benchmark::State& state, rztest::Instrument& inst) {
    std::vector<double> left(kBlock), right(kBlock);
    double* channels[2] = {left.data(), right.data()};
    for (auto _ : state) {
        inst.rz().ProcessBlock(nullptr, channels, kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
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

}  // namespace

BENCHMARK(BM_FullLoad64Voices);
BENCHMARK(BM_FullVoicingNoNotes);
BENCHMARK(BM_EightVoicesTwoRegisters);
BENCHMARK(BM_ReleaseTailIntoSilence)->Unit(benchmark::kMillisecond);
