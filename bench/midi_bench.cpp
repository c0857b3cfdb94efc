// The MIDI driver thread's cost per message: routing, parsing, matching and posting, against the number of
// assignments held by other controllers.
#include "presets/midi/ZvMidiEventSource.h"
#include "presets/midi/ZvMidiInputManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
class OneInput final : public IZvMidiDeviceBackend
{
public:
    std::vector<ZvMidiDeviceInfo> listInputs() override { return {{"bench", "Bench"}}; }
    std::vector<std::string> listOutputNames() override { return {}; }
    std::unique_ptr<IZvMidiDeviceInput> openInput(const std::string&, juce::MidiInputCallback*) override
    {
        struct Input final : IZvMidiDeviceInput
        {
            void start() override {}
        };
        return std::make_unique<Input>();
    }
};

void midiMessageCost(benchmark::State& state)
{
    ZvMidiInputManager::setBackend(std::make_unique<OneInput>());
    std::atomic<int> events{0};
    std::vector<std::unique_ptr<ZvMidiEventSource>> sources;
    const int assignments = static_cast<int>(state.range(0));
    for (int i = 0; i < assignments; ++i)
    {
        // Channel, type and index are spread by i: 300 gives channel 2, type 2, index 44. The 2048
        // assignments of the largest run fill 16 channels of 128 indices once, without a repeat.
        const nlohmann::json configuration{
            {"source_type", "MIDI"},
            {"fields", {{"Port", ""}, {"Channel", i / 128 % 16}, {"Type", i % 2 == 0 ? 2 : 0}, {"Index", i % 128}}}};
        sources.push_back(std::make_unique<ZvMidiEventSource>(configuration));
        // What the plug-in's listener does: post one message (here counted instead of queued).
        sources.back()->setEventListener([&events](ZvGenericEventSource::EventType, double) { ++events; }, "bench");
    }
    // Taken once before the loop, so that the timing covers deliver and what it calls, not the
    // lookup of the callback.
    ZvMidiInputCallback* callback = ZvMidiInputManager::getInstance().getCallback(0);
    const juce::MidiMessage message = juce::MidiMessage::controllerEvent(1, 10, 99);
    for (auto _ : state)
        callback->deliver(message);
    // Posts counted by the listeners, shown per second.
    state.counters["events"] = benchmark::Counter(events.load(), benchmark::Counter::kIsRate);
    // The sources go before the backend is reset, and before events, which their listeners hold by
    // reference.
    sources.clear();
    ZvMidiInputManager::setBackend(nullptr);
}
}

BENCHMARK(midiMessageCost)->Arg(1)->Arg(16)->Arg(256)->Arg(2048);
