#pragma once

// The product editor opened as a VST3 host opens it, in this process: the shell, a frame with a run loop,
// a real X11 parent window, create + attach + the first paint of the whole window; an audio thread that
// plays a tone whose loudness and pitch keep changing, so meters and pitch history move. Needs an X display.

#include "editor/product/ZvGroltEditorFactory.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/vst3/ZvShellVST3.h"
#include "shells/vst3/ZvVST3Editor.h"
#include "tests/shells/gui/ShellGuiTestSupport.h"
#include "tests/shells/gui/XServerProbe.h"
#include "widgets/resources/ZvResources.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace groltbench
{
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Settings in a throw-away folder and the generated images, once per process.
inline void prepareProcess(const juce::File& resources)
{
    static const bool once = [&] {
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getNonexistentChildFile("zv_bench_editor_settings", "", false);
        home.createDirectory();
        setenv("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        setResourceFolderOverride(resources);
        return true;
    }();
    (void) once;
}

class Vst3EditorRig
{
public:
    Vst3EditorRig()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // Other benchmarks of the process install the test editor and remove it again.
        installGroltEditor();
        hostContext = new shellgui::TestFrame();
        shell = new ZvShellVST3();
        shell->initialize(static_cast<Steinberg::IPlugFrame*>(hostContext));
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kBlock, kRate};
        shell->setupProcessing(setup);
        shell->setActive(true);
        shell->setProcessing(true);
        frame = new shellgui::TestFrame();
        parent = x.createTopLevel(1000, 900);
    }
    ~Vst3EditorRig()
    {
        stopAudio();
        shell->setProcessing(false);
        shell->setActive(false);
        shell->terminate();
        shell->release();
        frame->release();
        hostContext->release();
        x.destroy(parent);
        shellgui::pumpPending();
    }

    // Create and attach the view (what a host calls "create").
    ZvVST3Editor* create()
    {
        auto* editor = static_cast<ZvVST3Editor*>(shell->createView("editor"));
        editor->setFrame(frame);
        editor->attached(reinterpret_cast<void*>(parent), Steinberg::kPlatformTypeX11EmbedWindowID);
        return editor;
    }
    // What the first paint left pending (expose events, deferred repaints), handled now ("show").
    static void show(ZvVST3Editor* editor)
    {
        shellgui::pumpPending();
        if (auto* content = editor->getContent())
            if (auto* peer = content->getPeer())
                peer->performAnyPendingRepaintsNow();
    }
    // Create, attach (whose first paint happens in it) and show; the editor open as a host sees it.
    ZvVST3Editor* open()
    {
        ZvVST3Editor* editor = create();
        show(editor);
        return editor;
    }
    static void close(ZvVST3Editor* editor)
    {
        editor->removed();
        editor->setFrame(nullptr);
        editor->release();
        shellgui::pumpPending();
    }

    // A tone whose level swells and falls over two seconds (and with it the synthesized pitch), in real time.
    void startAudio()
    {
        running = true;
        audio = std::thread([this] {
            std::vector<float> in[2], out[2];
            float* inPtr[2];
            float* outPtr[2];
            for (int c = 0; c < 2; ++c)
            {
                in[c].assign(kBlock, 0.0f);
                out[c].assign(kBlock, 0.0f);
                inPtr[c] = in[c].data();
                outPtr[c] = out[c].data();
            }
            Steinberg::Vst::AudioBusBuffers inBus{}, outBus{};
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channelBuffers32 = inPtr;
            outBus.channelBuffers32 = outPtr;
            Steinberg::Vst::ProcessData data{};
            data.numSamples = kBlock;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            long sample = 0;
            auto due = std::chrono::steady_clock::now();
            while (running.load())
            {
                for (int i = 0; i < kBlock; ++i, ++sample)
                {
                    const double t = double(sample) / kRate;
                    const double level = 0.5 + 0.45 * std::sin(2.0 * juce::MathConstants<double>::pi * 0.5 * t);
                    const float v = float(level * std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                    in[0][size_t(i)] = in[1][size_t(i)] = v;
                }
                shell->process(data);
                due += std::chrono::microseconds(int(1e6 * kBlock / kRate));
                std::this_thread::sleep_until(due);
            }
        });
    }
    void stopAudio()
    {
        running = false;
        if (audio.joinable())
            audio.join();
    }

    static constexpr int kBlock = 256;
    static constexpr double kRate = 48000.0;

private:
    shellgui::XServerProbe x;
    shellgui::TestFrame* hostContext = nullptr;
    ZvShellVST3* shell = nullptr;
    shellgui::TestFrame* frame = nullptr;
    unsigned long parent = 0;
    std::atomic<bool> running{false};
    std::thread audio;
};
} // namespace groltbench
