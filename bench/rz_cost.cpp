// Renders a fixed load for counting the instructions it costs: every register with tremolo and
// both chorus switches, and VOICES held keys (0 for an idle instrument), for BLOCKS blocks of 512
// frames at 48 kHz. Only renderMeasuredBlocks is meant to be counted:
//   valgrind --tool=callgrind --toggle-collect='*renderMeasuredBlocks*' build/bench/rz_cost 64 100
// gives its instructions; divided by BLOCKS x 512 they are the instructions of one sample.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scenarios.h"

namespace {

__attribute__((noinline)) void renderMeasuredBlocks(rztest::Instrument& inst, int blocks, std::vector<double>& left,
                                                    std::vector<double>& right) {
    double* channels[2] = {left.data(), right.data()};
    for (int b = 0; b < blocks; ++b) inst.rz().ProcessBlock(nullptr, channels, rzbench::kBlock);
}

}  // namespace

int main(int argc, char** argv) {
    const int voices = argc == 3 ? std::atoi(argv[1]) : -1;
    const int blocks = argc == 3 ? std::atoi(argv[2]) : 0;
    if (voices < 0 || voices > RZ::kNumVoices || blocks <= 0) {
        std::fprintf(stderr, "usage: rz_cost VOICES(0..%d) BLOCKS(1..)\n", RZ::kNumVoices);
        return 2;
    }
    rztest::Instrument inst(rzbench::kRate, rzbench::kBlock);
    rzbench::fullVoicing(inst);
    rzbench::holdKeys(inst, voices);
    std::vector<double> left(rzbench::kBlock), right(rzbench::kBlock);
    renderMeasuredBlocks(inst, blocks, left, right);
    // The output's last sample, so that the work cannot be left out and runs can be compared.
    std::printf("%d voices, %d samples, last sample %.17g %.17g\n", voices, blocks * rzbench::kBlock, left.back(),
                right.back());
    return 0;
}
