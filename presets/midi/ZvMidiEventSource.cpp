/*
 * Turns MIDI messages into parameter events for one source, by way of a filter and a mode. The
 * parser is registered with all inputs and calls the handlers on the driver's thread; each takes
 * stateLock, stores the message with record, then picks an event by mode. The message thread edits
 * the same filter under the same lock and then calls routingChanged, so that the inputs can skip
 * messages of other kinds. One type numbering, 0 to 6, serves the filter, the routing keys and the
 * saved JSON.
 */
#include "presets/midi/ZvMidiEventSource.h"

#include "core/log/ZvDebugLog.h"

#include <array>
#include <stdexcept>

namespace
{
// The position is the type number used by record, the filter and the saved JSON, so the order is
// fixed: 2 is a controller, 6 a SysEx.
constexpr std::array<const char*, 7> kTypeNames{"Note", "After Touch", "CC", "Program Change", "Channel Pressure",
                                                "Pitch Wheel", "SysEx"};
constexpr std::array<const char*, 5> kModeNames{"Set", "Momentary", "Toggle", "Mackie VPOT", "Trigger"};
}

// A constructor that throws never runs its destructor, so a bad field has to be found before
// connectToInputs, or the inputs would keep a pointer to a dead parser.
ZvMidiEventSource::ZvMidiEventSource(const nlohmann::json& configuration)
    : ZvGenericEventSourceBase(configuration), parser(this)
{
    parser.setRawControllers(true);
    const bool empty = configuration.is_null() || ((configuration.is_object() || configuration.is_array()) &&
                                                   configuration.empty());
    if (!empty && configuration.contains("fields"))
    {
        // Port, Channel, Type and Index must be present, since at throws on a missing key; without
        // SysEx or Mode there is no byte filter and the mode is kSet. A -1 stands for any.
        const nlohmann::json& fields = configuration.at("fields");
        std::string readPort = fields.at("Port").get<std::string>();
        const int readChannel = readWholeNumber(fields.at("Channel"), -1, 15, "channel out of range");
        const int readType = readWholeNumber(fields.at("Type"), -1, 6, "type out of range");
        const int readIndex = readWholeNumber(fields.at("Index"), -1, 127, "index out of range");
        std::vector<std::uint8_t> readSysEx;
        if (fields.contains("SysEx"))
        {
            const nlohmann::json& bytes = fields.at("SysEx");
            if (!bytes.is_array())
                throw std::out_of_range("SysEx must be an array");
            for (const auto& byte : bytes)
            {
                const int b = readWholeNumber(byte, 0, 255, "SysEx byte out of range");
                readSysEx.push_back(static_cast<std::uint8_t>(b));
            }
        }
        int readMode = kSet;
        if (fields.contains("Mode"))
        {
            readMode = readWholeNumber(fields.at("Mode"), 0, 4, "mode out of range");
        }
        port = readPort.empty() ? "Any" : readPort;
        channel = readChannel;
        type = readType;
        index = readIndex;
        sysExFilter = std::move(readSysEx);
        mode = readMode;
    }
    rememberedPort = port;
    // Set before connecting, because an input files the receiver under the key it reports at that
    // moment. The lock is not needed yet, as no other thread knows this object.
    parser.setRoutingKey(routingKeyLocked());
    connectToInputs();
}

ZvMidiEventSource::~ZvMidiEventSource()
{
    // Removal takes each callback's exclusive lock, so it waits for a delivery in progress, and no
    // later one can reach the parser. getInstanceIfExists keeps a late destruction from creating a
    // new manager.
    if (ZvMidiInputManager* manager = ZvMidiInputManager::getInstanceIfExists())
        manager->removeReceiverFromAllInputs(&parser);
    parser.attachToInput(nullptr, -1);
}

void ZvMidiEventSource::connectToInputs()
{
    ZvMidiInputManager& manager = ZvMidiInputManager::getInstance();
    // Scanned first, so that devices plugged in since the last scan get the parser too.
    manager.rescanDevices();
    manager.addReceiverToAllInputs(&parser);
}

// The caller holds stateLock. Type 2, index 7 and channel 3 give 256 + 7 + 1024 * 4 = 4359, the
// key deliver computes for that controller. Types 4 to 6 leave the index out. Any type, or types 0
// to 3 with any index, has no single key and gives kAllMessages, which leaves the filtering to
// matchesLastMessageLocked.
int ZvMidiEventSource::routingKeyLocked() const
{
    if (type < 0)
        return IZvMidiReceiver::kAllMessages;
    const int channelPart = type == 6 || channel < 0 ? 0 : kRoutingChannelStride * (channel + 1);
    if (type >= 4)
        return type * 128 + channelPart;
    return index < 0 ? IZvMidiReceiver::kAllMessages : type * 128 + index + channelPart;
}

// Call without stateLock held. The lock is dropped before updateRouting because the driver's
// thread holds a callback's shared lock when a handler asks for stateLock; waiting for the
// exclusive lock with stateLock held could deadlock.
void ZvMidiEventSource::routingChanged()
{
    int key;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        key = routingKeyLocked();
    }
    if (key == parser.getRoutingKey())
        return;
    // Set first, since updateRouting reads the key back from the parser.
    parser.setRoutingKey(key);
    if (ZvMidiInputManager* manager = ZvMidiInputManager::getInstanceIfExists())
        manager->updateRouting(&parser);
}

// --- Driver's thread ---------------------------------------------------------------------------------------

void ZvMidiEventSource::record(int c, int t, int i, double v)
{
    lastPort = getPortName();
    lastChannel = c;
    lastType = t;
    lastIndex = i;
    lastValue = v;
}

// Velocity is scaled to 0..1, so 64 gives about 0.504. kMomentary reduces it to 1 or 0, and a
// note-on with velocity 0 counts as a release. kMackieVpot records the note but sends nothing.
void ZvMidiEventSource::noteOn(int c, int note, int velocity)
{
    std::lock_guard<std::mutex> guard(stateLock);
    const double v = velocity / 127.0;
    record(c, 0, note, v);
    switch (mode)
    {
    case kSet: sendEventLocked(kSetValue, v); break;
    case kMomentary: sendEventLocked(kToggle, velocity > 0 ? 1.0 : 0.0); break;
    case kToggleMode: sendEventLocked(kToggle, v); break;
    case kTriggerMode: sendEventLocked(kTrigger, v); break;
    default: break;
    }
}

// Recorded as type 0 like the press, so one filter covers both. Toggle and trigger modes send
// nothing here, or one key stroke would act twice.
void ZvMidiEventSource::noteOff(int c, int note, int)
{
    std::lock_guard<std::mutex> guard(stateLock);
    record(c, 0, note, 0.0);
    if (mode == kSet)
        sendEventLocked(kSetValue, 0.0);
    else if (mode == kMomentary)
        sendEventLocked(kToggle, 0.0);
}

void ZvMidiEventSource::polyAftertouch(int c, int note, int pressure)
{
    std::lock_guard<std::mutex> guard(stateLock);
    const double v = pressure / 127.0;
    record(c, 1, note, v);
    if (mode == kSet)
        sendEventLocked(kSetValue, v);
    else if (mode == kMomentary)
        sendEventLocked(kToggle, pressure > 0 ? 1.0 : 0.0);
    else if (mode == kToggleMode)
        sendEventLocked(kToggle, v);
}

void ZvMidiEventSource::controller(int c, int number, int value)
{
    std::lock_guard<std::mutex> guard(stateLock);
    const double v = value / 127.0;
    record(c, 2, number, v);
    switch (mode)
    {
    case kSet: sendEventLocked(kSetValue, v); break;
    case kMomentary: sendEventLocked(kToggle, value > 0 ? 1.0 : 0.0); break;
    case kToggleMode: sendEventLocked(kToggle, v); break;
    case kMackieVpot:
    {
        // The low four bits are the step size, scaled so that 15 gives 0.1, and values from 64
        // step down: 3 is 0.02 up, 67 is 0.02 down.
        const double amount = static_cast<float>((value % 16) * 0.1 / 15.0);
        sendEventLocked(value < 64 ? kStepUp : kStepDown, amount);
        break;
    }
    default: break;
    }
}

void ZvMidiEventSource::programChange(int c, int program)
{
    std::lock_guard<std::mutex> guard(stateLock);
    // A program change carries no value, so a fixed non-zero one is used; the program number is
    // recorded as the index.
    const double v = 1.0 / 127.0;
    record(c, 3, program, v);
    if (mode == kToggleMode)
        sendEventLocked(kToggle, v);
    else if (mode == kTriggerMode)
        sendEventLocked(kTrigger, v);
}

void ZvMidiEventSource::channelPressure(int c, int value)
{
    std::lock_guard<std::mutex> guard(stateLock);
    const double v = value / 127.0;
    record(c, 4, 0, v);
    if (mode == kSet)
        sendEventLocked(kSetValue, v);
    else if (mode == kMomentary)
        sendEventLocked(kToggle, value > 0 ? 1.0 : 0.0);
    else if (mode == kToggleMode)
        sendEventLocked(kToggle, v);
}

void ZvMidiEventSource::pitchWheel(int c, int value)
{
    std::lock_guard<std::mutex> guard(stateLock);
    // The wheel has 14 bits, so the centre, 8192, gives about 0.50003. It is sent as kSetValue
    // whatever the mode.
    const double v = value / 16383.0;
    record(c, 5, 0, v);
    sendEventLocked(kSetValue, v);
}

void ZvMidiEventSource::sysEx(int size, const std::uint8_t* data)
{
    std::lock_guard<std::mutex> guard(stateLock);
    record(-1, 6, 0, 1.0);
    // Stored before the event is sent, so that a match test from here on compares this message's
    // bytes. A size of zero or less leaves them empty.
    lastSysEx.assign(data, data + (size > 0 ? size : 0));
    sendEventLocked(kTrigger, 1.0);
}

// The caller holds stateLock. A SysEx is matched by type and by its whole byte string alone, and
// an empty sysExFilter accepts all; other messages must pass port, channel, type and index.
bool ZvMidiEventSource::matchesLastMessageLocked() const
{
    if (lastType == 6)
        return (type == 6 || type == -1) && (sysExFilter.empty() || sysExFilter == lastSysEx);
    return (port.empty() || port == "Any" || port == lastPort) && (channel == -1 || channel == lastChannel) &&
           (type == -1 || type == lastType) && (index == -1 || index == lastIndex);
}

// --- Message thread ---------------------------------------------------------------------------------------

bool ZvMidiEventSource::matchesLastMessage() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return matchesLastMessageLocked();
}

int ZvMidiEventSource::getMode() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return mode;
}
int ZvMidiEventSource::getLastType() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return lastType;
}
double ZvMidiEventSource::getLastValue() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return lastValue;
}

// The mode is kept. With type -1 the key becomes kAllMessages, so the parser hears every message
// again, which learning a new one depends on. The guard's scope ends first because routingChanged
// locks the same mutex.
bool ZvMidiEventSource::resetFilter()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        port = "Any";
        channel = type = index = -1;
        sysExFilter.clear();
    }
    routingChanged();
    return takeActivity();
}

void ZvMidiEventSource::learnLastMessage()
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        if (transformerKindLocked() == 2 && (lastType == 0 || lastType == 3 || lastType == 6))
            mode = kToggleMode;
        // Before the first message the last values are -1 and an empty port, so learning then
        // gives a filter that accepts any port, channel, type and index.
        type = lastType;
        port = lastPort.empty() ? "Any" : lastPort;
        index = lastIndex;
        channel = lastChannel;
        if (lastType == 6)
            sysExFilter = lastSysEx;
    }
    routingChanged();
}

bool ZvMidiEventSource::isConfigured() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return type != -1 || channel != -1 || index != -1 || port != "Any";
}

// The caller holds stateLock, since mode is read here for both the filter and the last message.
ZvGenericEventSource::Description ZvMidiEventSource::describe(const std::string& p, int c, int t, int i) const
{
    Description d;
    d.sourceType = "MIDI";
    // Also the id under which getFieldChoices lists rememberedPort, so a port missing from the
    // names, such as "Any" or an unplugged device, can still be shown.
    int position = -2;
    if (ZvMidiInputManager* manager = ZvMidiInputManager::getInstanceIfExists())
    {
        const auto names = manager->getInputNames();
        for (std::size_t n = 0; n < names.size(); ++n)
            if (names[n] == p)
            {
                position = static_cast<int>(n);
                break;
            }
    }
    d.fields.push_back({"Port", position, p, 2});
    // Channel ids are one above the stored number: 9 is shown as 10, and setField takes the 1 off
    // again.
    d.fields.push_back({"Channel", c + 1, c < 0 ? "Any Chan" : "Chan #" + std::to_string(c + 1), 1});
    d.fields.push_back({"Type", t, t < 0 || t > 6 ? "Any Event" : kTypeNames[static_cast<std::size_t>(t)], 2});
    if (t != 4 && t != 5 && t != 6)
        d.fields.push_back({"Index", i, i < 0 ? "Any #" : "#" + std::to_string(i), 1});
    const int m = mode >= 0 && mode <= 4 ? mode : 0;
    d.fields.push_back({"Mode", m, kModeNames[static_cast<std::size_t>(m)], 2});
    return d;
}

ZvGenericEventSource::Description ZvMidiEventSource::describeLastMessage() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return describe(lastPort, lastChannel, lastType, lastIndex);
}

ZvGenericEventSource::Description ZvMidiEventSource::describeFilter()
{
    std::lock_guard<std::mutex> guard(stateLock);
    rememberedPort = port;
    return describe(port, channel, type, index);
}

ZvGenericEventSource::Choices ZvMidiEventSource::getFieldChoices(const std::string& name) const
{
    Choices choices;
    if (name == "Port")
    {
        std::lock_guard<std::mutex> guard(stateLock);
        choices = {{0, "Any"}, {-1, "-"}, {-2, rememberedPort}, {1, "-"}};
        if (ZvMidiInputManager* manager = ZvMidiInputManager::getInstanceIfExists())
        {
            const auto& names = manager->getDeviceNames();
            // Ids start at 2 to match the positions in getInputNames, where setField looks them
            // up.
            for (std::size_t n = 0; n < names.size(); ++n)
                choices.emplace_back(static_cast<int>(n) + 2, names[n]);
        }
    }
    else if (name == "Channel")
    {
        static const Choices channels = [] {
            Choices c{{0, "Any"}, {-1, "-"}};
            for (int n = 1; n <= 16; ++n)
                c.emplace_back(n, "Channel " + std::to_string(n));
            return c;
        }();
        choices = channels;
    }
    else if (name == "Type")
    {
        choices = {{-1, "Any"}, {-1, "-"}};
        for (int n = 0; n < 7; ++n)
            choices.emplace_back(n, kTypeNames[static_cast<std::size_t>(n)]);
    }
    else if (name == "Index")
    {
        choices = {{-1, "Any"}, {-1, "-"}};
        for (int n = 0; n < 128; ++n)
            choices.emplace_back(n, std::to_string(n));
    }
    else if (name == "Mode")
        for (int n = 0; n < 5; ++n)
            choices.emplace_back(n, kModeNames[static_cast<std::size_t>(n)]);
    return choices;
}

// Unknown names and values out of range change nothing.
void ZvMidiEventSource::setField(const std::string& name, int value)
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        if (name == "Port")
        {
            if (value == -2)
                rememberedPort = port;
            else if (value == -1 || value == 0)
                port = "Any";
            else if (ZvMidiInputManager* manager = ZvMidiInputManager::getInstanceIfExists())
            {
                const auto names = manager->getInputNames();
                // The name is stored, not the position, so a rescan that reorders the devices
                // leaves the filter on the same port.
                if (value > 0 && value < static_cast<int>(names.size()))
                    port = names[static_cast<std::size_t>(value)];
            }
        }
        else if (name == "Channel" && value >= 0 && value <= 16)
            channel = value - 1;
        else if (name == "Type" && value >= -1 && value <= 6)
            type = value;
        else if (name == "Index" && value >= -1 && value <= 127)
            index = value;
        else if (name == "Mode" && value >= 0 && value <= 4)
            mode = value;
    }
    routingChanged();
}

// Writes the keys the constructor reads, with -1 for any, so the result can be passed back to
// makeMidiEventSource.
nlohmann::json ZvMidiEventSource::toJson() const
{
    nlohmann::json json = ZvGenericEventSourceBase::toJson();
    std::lock_guard<std::mutex> guard(stateLock);
    json["source_type"] = "MIDI";
    json["fields"] = {{"Port", port},
                      {"Channel", channel},
                      {"Type", type},
                      {"Index", index},
                      {"SysEx", sysExFilter},
                      {"Mode", mode}};
    return json;
}

std::unique_ptr<ZvGenericEventSource> makeMidiEventSource(const nlohmann::json& configuration)
{
    if (!configuration.is_object())
        return nullptr;
    const auto found = configuration.find("source_type");
    if (found == configuration.end() || !found->is_string() || found->get<std::string>() != "MIDI")
        return nullptr;
    // Field errors are thrown before the source connects, so a configuration refused for them
    // leaves no receiver behind.
    try
    {
        return std::make_unique<ZvMidiEventSource>(configuration);
    }
    catch (const std::exception& e)
    {
        logMessage(2, "ZvMidiEventSource: configuration refused: %s\n", e.what());
        return nullptr;
    }
}
