#pragma once

// The toolkit's VST3 hosting as a host uses it for editors: a plug-in loaded from a bundle, audio blocks on a
// thread of their own, and the editor shown as a top-level window.

#include "tests/shells/gui/ToolkitPump.h"
#include "tests/shells/gui/XServerProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>

#include <pthread.h>

namespace vst3host
{
inline std::unique_ptr<juce::AudioPluginInstance> load(const char* bundle)
{
    static juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription(*found[0], 48000.0, 256, error);
}

// Blocks on a thread of their own, as a host's audio callback runs them, until the object goes: as fast as the
// thread runs, or as a sound card asks for them (one every 256 samples at 48 kHz) with a tone whose level swells
// and falls over two seconds.
class AudioThread
{
public:
    enum class Pace
    {
        asFastAsItRuns,
        soundCard
    };

    explicit AudioThread(juce::AudioPluginInstance& plugIn, Pace pace = Pace::asFastAsItRuns) : instance(plugIn)
    {
        instance.prepareToPlay(kRate, kBlock);
        thread = std::thread([this, pace] {
            juce::AudioBuffer<float> buffer(2, kBlock);
            juce::MidiBuffer midi;
            long sample = 0;
            auto due = std::chrono::steady_clock::now();
            while (!stop.load())
            {
                for (int i = 0; i < kBlock; ++i, ++sample)
                {
                    const double t = double(sample) / kRate;
                    const double level = 0.5 + 0.45 * std::sin(juce::MathConstants<double>::pi * t);
                    const float swelling
                        = float(level * std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample(c, i, pace == Pace::soundCard ? swelling : 0.25f * std::sin(0.05f * float(i)));
                }
                instance.processBlock(buffer, midi);
                blocks.fetch_add(1);
                if (pace == Pace::soundCard)
                {
                    due += std::chrono::microseconds(int(1e6 * kBlock / kRate));
                    std::this_thread::sleep_until(due);
                }
            }
        });
    }
    ~AudioThread()
    {
        stop.store(true);
        thread.join();
        instance.releaseResources();
    }
    long count() const { return blocks.load(); }
    // The thread's CPU seconds so far.
    double cpuSeconds()
    {
        clockid_t clock{};
        timespec t{};
        if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
            return 0.0;
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;

private:
    juce::AudioPluginInstance& instance;
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

// The editor as a host shows it: the toolkit's plug-in window on the desktop as a top-level window.
struct OpenEditor
{
    explicit OpenEditor(juce::AudioPluginInstance& plugIn) : editor(plugIn.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }
    ~OpenEditor()
    {
        // The toolkit's embedding posts calls to itself for the plug-in window's moves: they run first.
        shellgui::pumpPending();
        shellgui::pumpPending();
        // The plug-in's view is removed before the host's window (and with it every child window) goes.
        delete editor;
        shellgui::pumpPending();
    }
    unsigned long window() const { return shellgui::XServerProbe::windowOf(*editor); }

    juce::AudioProcessorEditor* editor;
};
}
