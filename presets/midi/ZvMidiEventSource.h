#pragma once

// The MIDI event source: a parser of its own feeds the handler operations, which record the last message and
// turn it, by mode, into an event. Filters: port, channel, type, index, SysEx bytes. The configuration is read and
// checked before the source connects to the inputs; the last message and the filter are guarded by the source's
// lock, so the driver's thread only records and matches while the message thread learns, describes and edits.
//
// Threads: the handler operations on the driver's thread; everything else on the message thread.

#include "presets/midi/ZvGenericEventSourceBase.h"
#include "presets/midi/ZvMIDIParser.h"

#include <cstdint>
#include <string>
#include <vector>

class ZvMidiEventSource : public ZvGenericEventSourceBase, public ZvMIDIMessageHandler
{
public:
    enum Mode
    {
        kSet = 0,
        kMomentary = 1,
        kToggleMode = 2,
        kMackieVpot = 3,
        kTriggerMode = 4
    };

    // Throws the JSON library's errors (or std::out_of_range) for a damaged configuration; connects last.
    explicit ZvMidiEventSource(const nlohmann::json& configuration);
    // Leaves the inputs first.
    ~ZvMidiEventSource() override;

    void connectToInputs() override;
    Choices getFieldChoices(const std::string& fieldName) const override;
    void setField(const std::string& fieldName, int value) override;
    bool resetFilter() override;
    void learnLastMessage() override;
    bool isConfigured() const override;
    Description describeLastMessage() const override;
    Description describeFilter() override;
    nlohmann::json toJson() const override;
    bool matchesLastMessage() const override;

    void noteOff(int channel, int note, int velocity) override;
    void noteOn(int channel, int note, int velocity) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void controller(int channel, int number, int value) override;
    void programChange(int channel, int program) override;
    void channelPressure(int channel, int value) override;
    void pitchWheel(int channel, int value) override;
    void sysEx(int size, const std::uint8_t* data) override;

    ZvMIDIParser& getParser() { return parser; }
    int getMode() const;
    // Message thread: the last message's type, index, value (for tests and menus).
    int getLastType() const;
    double getLastValue() const;

protected:
    bool matchesLastMessageLocked() const override;

private:
    void record(int channel, int type, int index, double value);
    void routingChanged();
    int routingKeyLocked() const;
    Description describe(const std::string& port, int channel, int type, int index) const;

    ZvMIDIParser parser;
    std::string lastPort;
    int lastChannel = -1;
    int lastType = -1;
    int lastIndex = -1;
    double lastValue = 0.0;
    std::vector<std::uint8_t> lastSysEx;
    std::string port = "Any";
    std::string rememberedPort = "Any";
    int channel = -1;
    int type = -1;
    int index = -1;
    int mode = kSet;
    std::vector<std::uint8_t> sysExFilter;
};

// Message thread: createEventSource's maker: a ZvMidiEventSource for "source_type" "MIDI", else none; a damaged
// configuration gives none.
std::unique_ptr<ZvGenericEventSource> makeMidiEventSource(const nlohmann::json& configuration);
