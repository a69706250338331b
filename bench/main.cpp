/*
 * Runs the benchmarks, unless isFirstSetupChild accepts the arguments; then runFirstSetupChild's
 * result is the exit status.
 */
#include <benchmark/benchmark.h>

#include "setup_bench.h"

int main(int argc, char** argv) {
    if (isFirstSetupChild(argc, argv)) return runFirstSetupChild();
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments end the process with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
