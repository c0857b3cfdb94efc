#pragma once

// The toolkit's VST3 hosting as a host uses it for editors: a plug-in loaded from a bundle, audio blocks on a
// thread of their own, and the editor shown as a top-level window.

#include "tests/shells/gui/ToolkitPump.h"
#include "tests/shells/gui/XServerProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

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

// Blocks on a thread of their own, as a host's audio callback runs them, until the object goes.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& plugIn) : instance(plugIn)
    {
        instance.prepareToPlay(48000.0, 256);
        thread = std::thread([this] {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample(c, i, 0.25f * std::sin(0.05f * float(i)));
                instance.processBlock(buffer, midi);
                blocks.fetch_add(1);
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
