// 32 VST3 instances without editors, left idle in a host process of their own (bench/probes): the CPU seconds
// the process spends per wall second, with a host run loop and without one, the host timer callbacks a second,
// and the resident and heap memory with the instances open, after the last was released and after the unload.
// Informative only: the machine is shared. ZV_BENCH_IDLE_MODULE names another module file to measure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string moduleFile()
{
    if (const char* other = std::getenv("ZV_BENCH_IDLE_MODULE"))
        return other;
    return std::string(ZV_BENCH_IDLE_BUNDLE) + "/Contents/x86_64-linux/ZvGrolt_v4_VST3.so";
}

// cpu wall timer_calls_per_s, then resident and heap megabytes each before, open, released and unloaded;
// empty when the probe failed.
std::vector<double> runProbe(const char* mode, double seconds)
{
    const std::string command = std::string("'") + ZV_BENCH_IDLE_PROBE + "' '" + moduleFile() + "' 32 " +
                                std::to_string(seconds) + " " + mode + " 2>/dev/null";
    std::vector<double> figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return figures;
    char line[512] = {};
    if (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::istringstream in(line);
        for (double v = 0.0; in >> v;)
            figures.push_back(v);
    }
    if (pclose(pipe) != 0 || figures.size() != 11)
        figures.clear();
    return figures;
}

void idleInstances(benchmark::State& state, const char* mode)
{
    for (auto _ : state)
    {
        const std::vector<double> f = runProbe(mode, 5.0);
        if (f.empty())
        {
            state.SkipWithError("the probe failed");
            return;
        }
        state.SetIterationTime(f[1]);
        state.counters["cpu_s_per_s"] = f[0] / f[1];
        state.counters["host_timer_calls_per_s"] = f[2];
        state.counters["rss_open_MB"] = f[4] - f[3];
        state.counters["rss_released_MB"] = f[5] - f[3];
        state.counters["rss_unloaded_MB"] = f[6] - f[3];
        state.counters["heap_open_MB"] = f[8] - f[7];
        state.counters["heap_released_MB"] = f[9] - f[7];
        state.counters["heap_unloaded_MB"] = f[10] - f[7];
    }
}

void BM_IdleInstances_HostLoop(benchmark::State& state) { idleInstances(state, "host-loop"); }
void BM_IdleInstances_OwnThread(benchmark::State& state) { idleInstances(state, "no-loop"); }
} // namespace

BENCHMARK(BM_IdleInstances_HostLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleInstances_OwnThread)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
