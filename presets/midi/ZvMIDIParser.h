#pragma once

// Decodes complete MIDI messages into calls of a ZvMIDIMessageHandler. Keeps per channel the 14-bit controller
// values and the selected NRPN/RPN numbers, and the time-code state.
//
// Threads: receiveMidiMessage on the driver's thread; construction, options and attachment on the message thread.

#include "presets/midi/ZvMIDIMessageHandler.h"
#include "presets/midi/ZvMidiInputManager.h"

#include <array>
#include <cstdint>
#include <string>

class ZvMIDIParser : public IZvMidiReceiver
{
public:
    explicit ZvMIDIParser(ZvMIDIMessageHandler* handler);
    // Leaves every input's callback and the receivers of all inputs.
    ~ZvMIDIParser() override;

    void attachToInput(ZvMidiInputManager* manager, int inputIndex) override;
    void receiveMidiMessage(const std::string& sourceName, const juce::MidiMessage& message) override;
    int getRoutingKey() const override { return routingKey; }
    void setRoutingKey(int key) { routingKey = key; }

    // Driver's thread (or a test): one message.
    void parseMessage(const std::uint8_t* data, int size);

    void setRawControllers(bool on) { rawControllers = on; }
    void setFourteenBitControllers(bool on) { fourteenBitControllers = on; }
    void setNamedControllers(bool on) { namedControllers = on; }
    void setFullFrameTimeCode(bool on) { fullFrameTimeCode = on; }

    struct TimeCode
    {
        int hours = 0, minutes = 0, seconds = 0, frames = 0, rate = 0;
        std::array<std::uint8_t, 8> quarterFrames{};
    };
    const TimeCode& getTimeCode() const { return timeCode; }

    ZvMidiInputManager* getManager() const { return manager; }
    int getInputIndex() const { return inputIndex; }
    // Only while a message is parsed.
    const std::string* getSourceName() const { return sourceName; }

private:
    void parseController(int channel, int number, int value);
    void parseSystem(const std::uint8_t* data, int size);

    ZvMIDIMessageHandler* handler;
    ZvMidiInputManager* manager = nullptr;
    int inputIndex = -1;
    const std::string* sourceName = nullptr;
    std::uint8_t lastStatus = 0;
    TimeCode timeCode;
    bool fullFrameTimeCode = false;
    bool namedControllers = false;
    bool fourteenBitControllers = false;
    bool rawControllers = false;
    int routingKey = kAllMessages;
    std::array<std::array<int, 14>, 16> values14{};
    std::array<int, 16> nrpn{};
    std::array<int, 16> rpn{};
    std::array<bool, 16> nrpnSelected{};
};
