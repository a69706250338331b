// Writes the oscillator banks' wave sets as a C++ source of exact hexadecimal literals, so that
// the instrument starts with them in place instead of summing millions of sines at its first
// set-up.
//
//   rz-wavesetgen OUTPUT.cpp

#include <cstdio>
#include <vector>

#include "wavesetconstruction.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const char* outputPath = argv[1];
    std::FILE* out = std::fopen(outputPath, "w");
    if (!out) {
        std::perror(outputPath);
        return 1;
    }
    std::fprintf(out,
                 "// Generated at build time by rz-wavesetgen; do not edit.\n"
                 "#include \"oscbank.h\"\n\n"
                 "alignas(64) const double OscBank::rect[kWaveSets][kWaveLength] = {\n");
    std::vector<double> wave(wavesets::kLength);
    for (int k = 0; k < wavesets::kCount; ++k) {
        wavesets::construct(k, wave.data());
        std::fprintf(out, "{\n");
        for (int j = 0; j < wavesets::kLength; ++j) std::fprintf(out, "%a,%s", wave[j], j % 4 == 3 ? "\n" : " ");
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0) {
        std::perror(outputPath);
        return 1;
    }
    return 0;
}
