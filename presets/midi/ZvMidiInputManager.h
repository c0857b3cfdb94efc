#pragma once

// The process's MIDI inputs: the manager lists the devices of a backend (the toolkit's in the plug-in, a scripted
// one in tests), opens inputs on demand with one callback object each, and hands each incoming message to the
// receivers of that input on the driver's thread, under the callback's reader-writer lock. A receiver may name a
// routing key (message kind and number); then the callback hands it only messages of that key, so the cost per
// message is one lookup, not one call per receiver.
//
// Threads: the manager's operations on the message thread (or the thread that unloads the module);
// handleIncomingMidiMessage on the driver's thread.

#include "core/log/ZvSharedMutex.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class ZvMidiInputManager;

class IZvMidiReceiver
{
public:
    // Key meaning every message.
    static constexpr int kAllMessages = -1;
    virtual ~IZvMidiReceiver() = default;
    // Message thread: the manager and input the receiver listens to (null, -1 detaches).
    virtual void attachToInput(ZvMidiInputManager* manager, int inputIndex) = 0;
    // Driver's thread: one complete message from the named input.
    virtual void receiveMidiMessage(const std::string& sourceName, const juce::MidiMessage& message) = 0;
    // Message thread: kAllMessages, or the routing key of the only messages wanted (routingKeyOf).
    virtual int getRoutingKey() const { return kAllMessages; }
};

// Any thread: the routing key of a message: kind (0 note, 1 after touch, 2 controller, 3 program, 4 channel pressure,
// 5 pitch wheel, 6 SysEx) times 128 plus its number (0 for kinds 4 to 6); kAllMessages for other messages.
// A receiver of one channel c (0 to 15) adds kRoutingChannelStride * (c + 1) to the key.
int routingKeyOf(const std::uint8_t* data, int size);
constexpr int kRoutingChannelStride = 1024;

struct ZvMidiDeviceInfo
{
    std::string identifier;
    std::string name;
};

// An opened input. Destroying it stops it; when the destructor returns its callback is not running and is never
// called again.
class IZvMidiDeviceInput
{
public:
    virtual ~IZvMidiDeviceInput() = default;
    virtual void start() = 0;
};

// Where devices come from. Message thread.
class IZvMidiDeviceBackend
{
public:
    virtual ~IZvMidiDeviceBackend() = default;
    virtual std::vector<ZvMidiDeviceInfo> listInputs() = 0;
    virtual std::vector<std::string> listOutputNames() = 0;
    // Null when the device cannot be opened. The callback outlives the input.
    virtual std::unique_ptr<IZvMidiDeviceInput> openInput(const std::string& identifier,
                                                         juce::MidiInputCallback* callback) = 0;
};

class ZvMidiInputCallback : public juce::MidiInputCallback
{
public:
    ZvMidiInputCallback(ZvMidiInputManager* manager, std::string inputName);
    ~ZvMidiInputCallback() override;
    // Driver's thread: the receivers of the message's key and those of every message, under the shared lock.
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}
    // Message thread: under the exclusive lock.
    void addReceiver(IZvMidiReceiver* receiver);
    bool removeReceiver(IZvMidiReceiver* receiver);
    // Message thread: files the receiver under its current routing key again.
    void updateRouting(IZvMidiReceiver* receiver);
    std::vector<IZvMidiReceiver*> getReceivers() const;

    // Driver's thread: the same path without a toolkit input (the scripted backend's and the benchmark's entry).
    void deliver(const juce::MidiMessage& message);

private:
    ZvMidiInputManager* manager;
    std::string inputName;
    sf::contention_free_shared_mutex<36, false> lock;
    std::set<IZvMidiReceiver*> receivers;
    std::unordered_map<IZvMidiReceiver*, int> keys;
    std::unordered_map<int, std::vector<IZvMidiReceiver*>> routed;
    std::vector<IZvMidiReceiver*> unrouted;
};

class ZvMidiInputManager
{
public:
    // Message thread: the manager, created on first call over the installed backend (the toolkit's by default).
    // Its release at module unload closes every input.
    static ZvMidiInputManager& getInstance();
    // Message thread: the manager when it exists.
    static ZvMidiInputManager* getInstanceIfExists();
    // Message thread: closes every input, detaches every receiver and deletes the manager.
    static void releaseInstance();
    // Message thread: releases the manager; the next getInstance uses this backend (null: the toolkit's).
    static void setBackend(std::unique_ptr<IZvMidiDeviceBackend> backend);

    ~ZvMidiInputManager();

    // "Not Connected", "-", then the input names.
    std::vector<std::string> getInputNames() const;
    const std::vector<std::string>& getDeviceNames() const { return inputNames; }
    void rescanDevices();
    bool addReceiver(int index, IZvMidiReceiver* receiver);
    bool addReceiverToAllInputs(IZvMidiReceiver* receiver);
    void removeReceiverFromAllInputs(IZvMidiReceiver* receiver);
    // Message thread: the receiver's routing key changed.
    void updateRouting(IZvMidiReceiver* receiver);
    int getOpenInputCount() const { return static_cast<int>(inputs.size()); }
    // The callback of an opened input (by index), or null.
    ZvMidiInputCallback* getCallback(int index) const;

private:
    explicit ZvMidiInputManager(std::unique_ptr<IZvMidiDeviceBackend> backend);

    std::unique_ptr<IZvMidiDeviceBackend> backend;
    std::vector<ZvMidiDeviceInfo> devices;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    // By device identifier: a rescan that reorders devices keeps each input with its own callback.
    std::map<std::string, std::unique_ptr<ZvMidiInputCallback>> callbacks;
    std::map<std::string, std::unique_ptr<IZvMidiDeviceInput>> inputs;
    std::set<IZvMidiReceiver*> receiversOfAllInputs;
};

// The toolkit's devices (juce::MidiInput by identifier).
std::unique_ptr<IZvMidiDeviceBackend> makeJuceMidiDeviceBackend();
