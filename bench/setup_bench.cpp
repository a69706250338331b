// The first set-up of the plug-in in a new process, as a host pays it when it loads a project or
// scans its plug-ins: loading the bundle, creating and initialising an instance, setupProcessing,
// activation and the first processed block. Each iteration starts a fresh process, so nothing
// built by an earlier instance can help.

#include "setup_bench.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/factory.h"
#include "host/hostcontext.h"
#include "host/module.h"
#include "host/plugin.h"

namespace {

constexpr const char* kChildSwitch = "--first-setup";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's report: the whole first set-up, and the part from creating the instance on.
struct FirstSetup {
    double total = 0.0, fromCreate = 0.0;
};

bool runChild(FirstSetup& measured) {
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return false;
    std::FILE* child = popen(("'" + self + "' " + kChildSwitch).c_str(), "r");
    if (!child) return false;
    const int fields = std::fscanf(child, "%lf %lf", &measured.total, &measured.fromCreate);
    return pclose(child) == 0 && fields == 2;
}

void BM_FirstSetupInANewProcess(benchmark::State& state) {
    double fromCreate = 0.0;
    for (auto _ : state) {
        FirstSetup measured;
        if (!runChild(measured)) {
            state.SkipWithError("the child process could not set up the plug-in");
            return;
        }
        state.SetIterationTime(measured.total);
        fromCreate += measured.fromCreate;
    }
    state.counters["from_create_ms"] = 1e3 * fromCreate / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_FirstSetupInANewProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

bool isFirstSetupChild(int argc, char** argv) { return argc == 2 && std::string(argv[1]) == kChildSwitch; }

// Settings go to a temporary home folder, never to the user's.
int runFirstSetupChild() {
    char pattern[] = "/tmp/rz-bench-home-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    setenv("HOME", pattern, 1);
    unsetenv("XDG_CONFIG_HOME");
    int result = 1;
    {
        const auto start = std::chrono::steady_clock::now();
        rzhost::Module module;
        if (module.load(RZ_BENCH_BUNDLE)) {
            rzhost::Factory factory(module.factory());
            Steinberg::IPtr<rzhost::HostContext> host = Steinberg::owned(new rzhost::HostContext());
            const auto created = std::chrono::steady_clock::now();
            rzhost::Plugin plugin;
            rzhost::Plugin::Setup setup;
            setup.hostContext = host;
            setup.sampleRate = 48000.0;
            setup.maxBlock = 512;
            if (plugin.open(factory, 0, setup) && plugin.process(setup.maxBlock) == Steinberg::kResultOk) {
                std::printf("%.9f %.9f\n", secondsSince(start), secondsSince(created));
                result = 0;
            }
            plugin.teardown();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
