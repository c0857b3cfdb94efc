// The product editor as a VST3 host opens it (create + attach + first paint, a real X11 parent window):
// the cold first open of a fresh process (a child process per iteration), an open after the toolkit's image
// cache has expired, an open at once after a close, the message thread's CPU while the editor is open and
// audio plays (meters and pitch history moving), and the heap over 50 open/close cycles. Wall time is the
// benchmark's time; CPU time of the message thread is in the counters (the machine is shared).
// Needs an X display (xvfb-run); skipped without one.
#include "bench/GroltEditorRig.h"
#include "bench/ScopedEnvironment.h"

#include "presets/record/ZvGenericPreset.h"
#include "widgets/resources/ZvImageStore.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
bool haveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") != nullptr)
        return true;
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return false;
}

juce::File resourceFolder() { return juce::File(ZV_BENCH_RESOURCE_DIR); }

double heapBytes()
{
    const auto m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// The lines a probe prints, each "create_cpu create_wall show_cpu show_wall ..." (ms), with every further
// figure of the line after those four; empty when it failed.
std::vector<std::vector<double>> runProbe(const std::string& command)
{
    std::vector<std::vector<double>> lines;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::istringstream in(line);
        std::vector<double> f;
        for (double v = 0.0; in >> v;)
            f.push_back(v);
        if (f.size() >= 4)
            lines.push_back(f);
    }
    if (pclose(pipe) != 0)
        lines.clear();
    return lines;
}

// One fresh process, one open `settleMs` after the plug-in was made: create CPU and wall, show CPU and wall
// (ms); false when it failed.
bool runColdProbe(double (&figures)[4], long settleMs)
{
    const auto lines = runProbe(std::string("'") + ZV_BENCH_OPEN_PROBE + "' '" + ZV_BENCH_RESOURCE_DIR + "' 1 " +
                                std::to_string(settleMs));
    if (lines.size() != 1)
        return false;
    std::copy(lines[0].begin(), lines[0].begin() + 4, figures);
    return true;
}
} // namespace

// Argument: milliseconds between making the plug-in and opening its editor (0: at once, as a host that shows
// the editor with a new plug-in; 500: as a user who opens it later, the fonts and pictures made ahead).
static void BM_GroltEditorColdFirstOpen(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    double cpu = 0.0, create = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        double f[4] = {};
        if (!runColdProbe(f, long(state.range(0))))
        {
            state.SkipWithError("the open probe failed");
            return;
        }
        const double wall = f[1] + f[3];
        state.SetIterationTime(wall * 1e-3);
        cpu += f[0] + f[2];
        create += f[1];
        worst = std::max(worst, wall);
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["create_ms"] = create / n;
    state.counters["worst_wall_ms"] = worst;
}
BENCHMARK(BM_GroltEditorColdFirstOpen)->Arg(0)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Arguments: the toolkit's image cache expired before each open (1, as after a pause of more than its
// timeout) or not (0, an open at once after the close).
static void BM_GroltEditorReopen(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const bool expire = state.range(0) != 0;
    groltbench::prepareProcess(resourceFolder());
    groltbench::Vst3EditorRig rig;
    groltbench::Vst3EditorRig::close(rig.open());
    double cpu = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        if (expire)
            juce::ImageCache::releaseUnusedImages();
        const double c0 = groltbench::threadCpuSeconds(), w0 = groltbench::wallSeconds();
        ZvVST3Editor* editor = rig.open();
        const double c1 = groltbench::threadCpuSeconds(), w1 = groltbench::wallSeconds();
        state.SetIterationTime(w1 - w0);
        cpu += c1 - c0;
        worst = std::max(worst, w1 - w0);
        groltbench::Vst3EditorRig::close(editor);
    }
    state.counters["cpu_ms"] = 1e3 * cpu / double(state.iterations());
    state.counters["worst_wall_ms"] = 1e3 * worst;
}
BENCHMARK(BM_GroltEditorReopen)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The host's loop for one second per iteration while the editor is open and audio plays; also above the same
// loop with the editor closed (the host's empty window).
static void BM_GroltEditorPlayingMessageThreadCost(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    groltbench::prepareProcess(resourceFolder());
    groltbench::Vst3EditorRig rig;
    const auto loopCost = [](double seconds) {
        const double c0 = groltbench::threadCpuSeconds(), w0 = groltbench::wallSeconds();
        shellgui::pumpUntil([w0, seconds] { return groltbench::wallSeconds() - w0 >= seconds; }, 1000000);
        return std::make_pair(groltbench::threadCpuSeconds() - c0, groltbench::wallSeconds() - w0);
    };
    rig.startAudio();
    const auto [hostCpu, hostWall] = loopCost(1.0);
    ZvVST3Editor* editor = rig.open();
    // The meters and the history settle into their steady work first.
    loopCost(0.5);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto [c, w] = loopCost(1.0);
        cpu += c;
        wall += w;
    }
    rig.stopAudio();
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["above_host_percent"] = 100.0 * (cpu / wall - hostCpu / hostWall);
    groltbench::Vst3EditorRig::close(editor);
}
BENCHMARK(BM_GroltEditorPlayingMessageThreadCost)->Unit(benchmark::kMillisecond)->Iterations(3);

// The heap after the first open/close and after 25 and 50 cycles.
static void BM_GroltEditorHeapOver50Cycles(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    groltbench::prepareProcess(resourceFolder());
    groltbench::Vst3EditorRig rig;
    double afterFirst = 0.0, after25 = 0.0, after50 = 0.0;
    for (auto _ : state)
    {
        groltbench::Vst3EditorRig::close(rig.open());
        malloc_trim(0);
        afterFirst = heapBytes();
        for (int cycle = 2; cycle <= 50; ++cycle)
        {
            groltbench::Vst3EditorRig::close(rig.open());
            if (cycle == 25)
                after25 = heapBytes();
        }
        after50 = heapBytes();
    }
    state.counters["heap_after_first_mb"] = afterFirst / 1048576.0;
    state.counters["growth_to_25_kb"] = (after25 - afterFirst) / 1024.0;
    state.counters["growth_25_to_50_kb"] = (after50 - after25) / 1024.0;
    state.counters["images_kept_mb"] = double(ZvImageStore::instance().heldBytes()) / 1048576.0;
}
BENCHMARK(BM_GroltEditorHeapOver50Cycles)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef ZV_BENCH_VST3_HOST_PROBE
namespace
{
// The bundle is this tree's, or the one ZV_BENCH_VST3_BUNDLE names (another tree's, to compare the two).
std::string vst3HostProbe(const std::string& arguments)
{
    const char* other = std::getenv("ZV_BENCH_VST3_BUNDLE");
    const std::string bundle = other != nullptr && other[0] != '\0' ? other : ZV_BENCH_GROLT_BUNDLE;
    return std::string("'") + ZV_BENCH_VST3_HOST_PROBE + "' '" + bundle + "' " + arguments;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
} // namespace

// Through the toolkit's VST3 hosting over the built bundle, as a host like the toolkit's own plug-in host opens
// an editor: a fresh process per iteration makes the plug-in, prepares it, plays audio in real time and opens
// the editor a second later ("create": createEditorIfNeeded; "show": on the desktop until the screen shows the
// editor), then opens it three times more, 300 ms after each close. The iteration's time is the first open's
// wall time; the reopens are in the counters, and "settled" until the open's last long message ended (the
// editor's own paint after its first frame). Argument: 1 when the host shows a main window of its own before it
// loads the plug-in, as a host application does (its toolkit's desktop then made before the first open).
static void BM_GroltEditorVst3HostOpen(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    double create = 0.0, show = 0.0, cpu = 0.0, worst = 0.0, settled = 0.0, reopen = 0.0, reopenWorst = 0.0,
           reopenSettled = 0.0;
    int reopens = 0;
    for (auto _ : state)
    {
        const auto lines = runProbe(vst3HostProbe(state.range(0) != 0 ? "4 1000 300 main" : "4 1000 300"));
        if (lines.size() != 4)
        {
            state.SkipWithError("the VST3 host probe failed");
            return;
        }
        const auto settledOf = [](const std::vector<double>& line) { return line.size() > 8 ? line[8] : 0.0; };
        const auto& first = lines[0];
        state.SetIterationTime((first[1] + first[3]) * 1e-3);
        create += first[1];
        show += first[3];
        cpu += first[0] + first[2];
        worst = std::max(worst, first[1] + first[3]);
        settled += settledOf(first);
        for (std::size_t i = 1; i < lines.size(); ++i, ++reopens)
        {
            reopen += lines[i][1] + lines[i][3];
            reopenWorst = std::max(reopenWorst, lines[i][1] + lines[i][3]);
            reopenSettled += settledOf(lines[i]);
        }
    }
    const double n = double(state.iterations());
    state.counters["create_ms"] = create / n;
    state.counters["show_ms"] = show / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["worst_wall_ms"] = worst;
    state.counters["settled_ms"] = settled / n;
    state.counters["reopen_ms"] = reopens > 0 ? reopen / reopens : 0.0;
    state.counters["reopen_worst_ms"] = reopenWorst;
    state.counters["reopen_settled_ms"] = reopens > 0 ? reopenSettled / reopens : 0.0;
}
BENCHMARK(BM_GroltEditorVst3HostOpen)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

namespace
{
// A throw-away data home whose product folder holds `count` presets over 100 folders, each with an id of its
// own or (`oneId`) all copies of one preset, as a backup copy of a folder holds them; and an empty data folder
// for the Factory presets. Both go with it.
class LibraryHome
{
public:
    LibraryHome(int count, bool oneId)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvbench-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        const auto user = root / "data/Corvane/ZvPresets/Grolt";
        std::filesystem::create_directories(user);
        // An empty factory library, found before the system's.
        std::filesystem::create_directories(root / "factory/Corvane/ZvPresets/Grolt");
        ZvGenericPreset p;
        p.setManufacturerCode(fourCC("ZVL "));
        p.setProductCode(fourCC("GRLT"));
        p.setTypeCode(fourCC("****"));
        p.setName("Preset");
        p.assignNewUID();
        for (int i = 0; i < count; ++i)
        {
            if (!oneId)
            {
                p.setValue(fourCC("afre"), 40.0 + i % 300);
                p.assignNewUID();
            }
            const auto folder = user / ("Category " + std::to_string(i % 100));
            std::filesystem::create_directories(folder);
            FILE* file = std::fopen((folder / ("Preset " + std::to_string(i) + ".zvpreset")).c_str(), "wb");
            if (file == nullptr)
                std::abort();
            StdFileStream stream(file);
            p.writeToStream(stream);
        }
        environment.set("XDG_DATA_HOME", (root / "data").string());
        environment.set("XDG_DATA_DIRS", (root / "factory").string());
    }
    ~LibraryHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

private:
    std::filesystem::path root;
    zvbench::ScopedEnvironment environment;
};
} // namespace

// The open above (no main window) with a user's library in the data home: arguments the number of presets and
// 1 when they are all copies of one preset (one id). A new library per process, so that every first open finds
// the files as a user's folder holds them; the first open and the reopens as counters.
static void BM_GroltEditorVst3HostOpenWithLibrary(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    double first = 0.0, firstSettled = 0.0, reopen = 0.0, reopenSettled = 0.0, worst = 0.0, reopenWorst = 0.0;
    int reopens = 0;
    for (auto _ : state)
    {
        const LibraryHome home(int(state.range(0)), state.range(1) != 0);
        const auto lines = runProbe(vst3HostProbe("4 1000 300"));
        if (lines.size() != 4)
        {
            state.SkipWithError("the VST3 host probe failed");
            return;
        }
        const auto settledOf = [](const std::vector<double>& line) { return line.size() > 8 ? line[8] : 0.0; };
        state.SetIterationTime((lines[0][1] + lines[0][3]) * 1e-3);
        first += lines[0][1] + lines[0][3];
        worst = std::max(worst, lines[0][1] + lines[0][3]);
        firstSettled += settledOf(lines[0]);
        for (std::size_t i = 1; i < lines.size(); ++i, ++reopens)
        {
            reopen += lines[i][1] + lines[i][3];
            reopenWorst = std::max(reopenWorst, lines[i][1] + lines[i][3]);
            reopenSettled += settledOf(lines[i]);
        }
    }
    const double n = double(state.iterations());
    state.counters["first_ms"] = first / n;
    state.counters["first_worst_ms"] = worst;
    state.counters["first_settled_ms"] = firstSettled / n;
    state.counters["reopen_ms"] = reopens > 0 ? reopen / reopens : 0.0;
    state.counters["reopen_worst_ms"] = reopenWorst;
    state.counters["reopen_settled_ms"] = reopens > 0 ? reopenSettled / reopens : 0.0;
}
BENCHMARK(BM_GroltEditorVst3HostOpenWithLibrary)
    ->Args({ 0, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 10000, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The least a reopen can take in that host on this machine: per round of one process, the host's own window for
// the editor alone (filled, embedding window mapped, until the X server has done its requests), then the editor
// reopened in it. A fresh process per iteration, five rounds each; the counters are medians over all rounds.
static void BM_GroltEditorVst3HostReopenAgainstHostWindow(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    std::vector<double> window, reopen, above;
    for (auto _ : state)
    {
        const auto lines = runProbe(vst3HostProbe("window 5 main"));
        if (lines.size() != 5)
        {
            state.SkipWithError("the VST3 host probe failed");
            return;
        }
        double total = 0.0;
        for (const auto& line : lines)
        {
            window.push_back(line[0]);
            reopen.push_back(line[2]);
            above.push_back(line[2] - line[0]);
            total += line[2];
        }
        state.SetIterationTime(total * 1e-3 / double(lines.size()));
    }
    state.counters["host_window_ms"] = medianOf(window);
    state.counters["reopen_ms"] = medianOf(reopen);
    state.counters["reopen_above_host_window_ms"] = medianOf(above);
}
BENCHMARK(BM_GroltEditorVst3HostReopenAgainstHostWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same host while audio plays: its message thread's share of a core with an empty window of the editor's
// size and with the editor open, taking turns two seconds each for three rounds (a new editor each round), and
// the whole process's but the audio thread's. A fresh process per iteration; the counters are the medians of
// the iterations (a process's figure depends on where the machine puts its threads), with the lowest and
// highest of the message thread's.
static void BM_GroltEditorVst3HostPlayingCost(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    std::vector<double> thread, process;
    for (auto _ : state)
    {
        const auto lines = runProbe(vst3HostProbe("play 2 3"));
        if (lines.size() != 1 || lines[0].size() < 4)
        {
            state.SkipWithError("the VST3 host probe failed");
            return;
        }
        thread.push_back(lines[0][1] - lines[0][0]);
        process.push_back(lines[0][3] - lines[0][2]);
    }
    state.counters["above_host_percent"] = medianOf(thread);
    state.counters["above_host_lowest"] = *std::min_element(thread.begin(), thread.end());
    state.counters["above_host_highest"] = *std::max_element(thread.begin(), thread.end());
    state.counters["process_above_host_percent"] = medianOf(process);
}
BENCHMARK(BM_GroltEditorVst3HostPlayingCost)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
