// The toolkit's MIDI inputs behind the device seam. Deleting a juce::MidiInput removes its port under the
// driver's callback lock, so no callback runs after the delete; the driver's thread ends with the last port.
#include "presets/midi/ZvMidiInputManager.h"

namespace
{
class JuceInput final : public IZvMidiDeviceInput
{
public:
    explicit JuceInput(std::unique_ptr<juce::MidiInput> input) : input(std::move(input)) {}
    ~JuceInput() override { input->stop(); }
    void start() override { input->start(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceBackend final : public IZvMidiDeviceBackend
{
public:
    std::vector<ZvMidiDeviceInfo> listInputs() override
    {
        std::vector<ZvMidiDeviceInfo> list;
        for (const juce::MidiDeviceInfo& info : juce::MidiInput::getAvailableDevices())
            list.push_back({info.identifier.toStdString(), info.name.toStdString()});
        return list;
    }
    std::vector<std::string> listOutputNames() override
    {
        std::vector<std::string> list;
        for (const juce::MidiDeviceInfo& info : juce::MidiOutput::getAvailableDevices())
            list.push_back(info.name.toStdString());
        return list;
    }
    std::unique_ptr<IZvMidiDeviceInput> openInput(const std::string& identifier,
                                                 juce::MidiInputCallback* callback) override
    {
        std::unique_ptr<juce::MidiInput> input = juce::MidiInput::openDevice(juce::String(identifier), callback);
        if (!input)
            return nullptr;
        return std::make_unique<JuceInput>(std::move(input));
    }
};
}

std::unique_ptr<IZvMidiDeviceBackend> makeJuceMidiDeviceBackend() { return std::make_unique<JuceBackend>(); }
