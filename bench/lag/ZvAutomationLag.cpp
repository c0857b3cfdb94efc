// How late a host's parameter change is heard, measured from outside over built plug-ins: two instances play the
// same input in lockstep at 48 kHz in blocks of 512; one gets Output Gain 0.9 -> 0.2 at block 50, offset 0, the
// other nothing more. The first block where their outputs differ gives the lag. VST3 through IParameterChanges in
// process() (offline; real time paced at real time, after an editor was opened in a host frame and closed, faster
// than real time, with a run loop the host offers and never runs), VST2 through setParameter on the audio thread.
//
//   zv_automation_lag <VST3 bundle> <VST2 module> [trials]
//
// Prints a Markdown table. Not a test: real-time pacing sleeps, and the figures depend on the machine.
#include "tests/shells/hosts/RawVst3Host.h"
#include "tests/shells/hosts/Vst3PlainHost.h"
#include "tools/render/ZvVst2Host.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 512;
constexpr double kRate = 48000.0;
constexpr int kChangeBlock = 50;
constexpr int kBlocksAfter = 350; // 3.7 s
constexpr double kBlockMs = 1000.0 * kFrames / kRate;

enum class Pace
{
    none,
    realTime
};

// Waits until block `b` of a run that started at `start` is due.
void pace(Pace p, Clock::time_point start, int b)
{
    if (p == Pace::realTime)
        std::this_thread::sleep_until(start + std::chrono::microseconds(std::int64_t(1000.0 * kBlockMs * (b + 1))));
}

bool differ(const float* const* a, const float* const* b, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp(a[c], b[c], sizeof(float) * kFrames) != 0)
            return true;
    return false;
}

int gainIndex(Vst::IEditController* controller)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        controller->getParameterInfo(i, info);
        std::string title;
        for (int k = 0; info.title[k] != 0; ++k)
            title += char(info.title[k]);
        if (title == "Output Gain")
            return int(info.id);
    }
    return -1;
}

// Opens the editor in a frame of the host's window and closes it again; false without a display.
bool openAndCloseEditor(plainhost::Plugin& plugin)
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    rawhost::XHost x;
    if (!x.isOpen())
        return false;
    IPlugView* view = plugin.controller->createView("editor");
    if (view == nullptr)
        return false;
    ViewRect size{};
    view->getSize(&size);
    const Window window = x.createTopLevel(std::max(1, size.getWidth()), std::max(1, size.getHeight()));
    rawhost::Frame frame;
    view->setFrame(&frame);
    const bool attached = view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    for (int i = 0; i < 20; ++i)
    {
        x.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (attached)
        view->removed();
    view->setFrame(nullptr);
    view->release();
    XDestroyWindow(x.get(), window);
    x.drain();
    return attached;
}

// One VST3 trial: the lag in ms, or nothing when the change was not heard within kBlocksAfter blocks.
std::optional<double> vst3Trial(const plainhost::Module& module, int32 mode, Pace p, Linux::IRunLoop* loop,
                                bool editorFirst, bool& editorOpened)
{
    plainhost::Context context(loop);
    plainhost::Plugin live(module, &context, 2, mode, kRate, kFrames);
    plainhost::Plugin control(module, &context, 2, mode, kRate, kFrames);
    if (!live.ok() || !control.ok())
        return std::nullopt;
    if (editorFirst)
        editorOpened = openAndCloseEditor(live);
    const int gain = gainIndex(live.controller);
    // Both start from 0.9, set as a host sets a value on its UI side.
    live.controller->setParamNormalized(Vst::ParamID(gain), 0.9);
    control.controller->setParamNormalized(Vst::ParamID(gain), 0.9);
    plainhost::Changes change;
    change.add(Vst::ParamID(gain), 0.2);
    const auto start = Clock::now();
    for (int b = 0; b <= kChangeBlock + kBlocksAfter; ++b)
    {
        live.process(kFrames, mode, b == kChangeBlock ? &change : nullptr);
        control.process(kFrames, mode);
        const float* a[2] = {live.output(0), live.output(1)};
        const float* c[2] = {control.output(0), control.output(1)};
        if (differ(a, c, 2))
            return b < kChangeBlock ? std::optional<double>(-1.0) : std::optional<double>((b - kChangeBlock) * kBlockMs);
        pace(p, start, b);
    }
    return std::nullopt;
}

std::optional<double> vst2Trial(const std::string& path)
{
    std::string error;
    auto live = ZvVst2Host::load(path, error);
    auto control = ZvVst2Host::load(path, error);
    if (!live || !control || !live->start(float(kRate), kFrames, 2) || !control->start(float(kRate), kFrames, 2))
        return std::nullopt;
    const int gain = live->findParameter("Output Gain");
    std::vector<float> in[2], out[2][2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize(kFrames);
        out[0][c].resize(kFrames);
        out[1][c].resize(kFrames);
    }
    const auto start = Clock::now();
    for (int b = 0; b <= kChangeBlock + kBlocksAfter; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kFrames; ++i)
                in[c][std::size_t(i)] = 0.6f * float(std::sin(0.031 * double(b * kFrames + i) + 0.7 * c));
        if (b == 0)
        {
            live->setParameter(gain, 0.9f);
            control->setParameter(gain, 0.9f);
        }
        if (b == kChangeBlock)
            live->setParameterOnAudioThread(gain, 0.2f);
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* liveOut[2] = {out[0][0].data(), out[0][1].data()};
        float* controlOut[2] = {out[1][0].data(), out[1][1].data()};
        std::vector<float> again[2] = {in[0], in[1]};
        float* inputs2[2] = {again[0].data(), again[1].data()};
        live->process(inputs, liveOut, kFrames);
        control->process(inputs2, controlOut, kFrames);
        if (differ(liveOut, controlOut, 2))
            return b < kChangeBlock ? std::optional<double>(-1.0) : std::optional<double>((b - kChangeBlock) * kBlockMs);
        pace(Pace::realTime, start, b);
    }
    return std::nullopt;
}

// "0 ms, 5 of 5", "32-75 ms, 20 of 20", "2.7 s in 2 of 10; not heard within 3.7 s in 8 of 10".
std::string summary(const std::vector<std::optional<double>>& lags)
{
    std::vector<double> heard;
    int early = 0;
    for (const auto& lag : lags)
        if (lag && *lag < 0.0)
            ++early;
        else if (lag)
            heard.push_back(*lag);
    const int n = int(lags.size());
    const int missed = n - int(heard.size()) - early;
    std::string text;
    char buffer[160];
    if (!heard.empty())
    {
        std::sort(heard.begin(), heard.end());
        const auto show = [&](double ms) {
            std::snprintf(buffer, sizeof buffer, ms >= 1000.0 ? "%.1f s" : "%.0f ms", ms >= 1000.0 ? ms / 1000.0 : ms);
            return std::string(buffer);
        };
        text = heard.front() == heard.back() ? show(heard.front()) : show(heard.front()) + " - " + show(heard.back());
        std::snprintf(buffer, sizeof buffer, ", %d of %d", int(heard.size()), n);
        text += buffer;
    }
    if (missed > 0)
    {
        std::snprintf(buffer, sizeof buffer, "%snot heard within %.1f s in %d of %d", text.empty() ? "" : "; ",
                      kBlocksAfter * kBlockMs / 1000.0, missed, n);
        text += buffer;
    }
    if (early > 0)
    {
        std::snprintf(buffer, sizeof buffer, "; differed before the change in %d of %d", early, n);
        text += buffer;
    }
    return text;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <VST3 bundle> <VST2 module> [trials]\n", argv[0]);
        return 2;
    }
    const int trials = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    plainhost::Module module(plainhost::bundleModule(argv[1]));
    if (!module.ok())
    {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], module.error().c_str());
        return 1;
    }
    plainhost::IdleRunLoop busy;
    const struct
    {
        const char* how;
        int32 mode;
        Pace pace;
        Linux::IRunLoop* loop;
        bool editorFirst;
        int trials;
    } rows[] = {
        {"offline (`kOffline`)", Vst::kOffline, Pace::none, nullptr, false, trials},
        {"real time, blocks paced at real time", Vst::kRealtime, Pace::realTime, nullptr, false, trials},
        {"real time, after an editor was opened in a host frame and closed", Vst::kRealtime, Pace::realTime, nullptr,
         true, std::max(1, trials / 2)},
        {"real time, the host working ahead of real time (blocks faster than the clock)", Vst::kRealtime, Pace::none,
         nullptr, false, trials},
        {"real time, the host offers a run loop in its context and is busy", Vst::kRealtime, Pace::realTime, &busy,
         false, std::max(1, trials / 3)},
    };
    std::printf("| how the host runs | lag |\n| --- | --- |\n");
    for (const auto& row : rows)
    {
        std::vector<std::optional<double>> lags;
        bool editorOpened = true;
        for (int t = 0; t < row.trials; ++t)
        {
            bool opened = false;
            lags.push_back(vst3Trial(module, row.mode, row.pace, row.loop, row.editorFirst, opened));
            editorOpened = editorOpened && (!row.editorFirst || opened);
        }
        std::printf("| %s | %s%s |\n", row.how, summary(lags).c_str(),
                    editorOpened ? "" : " (no editor could be opened: no display)");
        std::fflush(stdout);
    }
    std::vector<std::optional<double>> lags;
    for (int t = 0; t < std::max(1, trials / 2); ++t)
        lags.push_back(vst2Trial(argv[2]));
    std::printf("| VST2, `setParameter` on the audio thread | %s |\n", summary(lags).c_str());
    return 0;
}
