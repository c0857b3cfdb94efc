/*
 * Keeps the open MIDI inputs and passes each message to the receivers that want it. An input's
 * callback files a receiver under its routing key; deliver computes the same key from the message,
 * looks the receivers up, then serves those that want everything. The manager opens a device when
 * a receiver is first added to it, and a rescan brings the receivers of all inputs to new devices.
 * Receiver lists change under the callback's exclusive lock; the manager's own maps have no lock
 * and belong to the message thread.
 */
#include "presets/midi/ZvMidiInputManager.h"

#include "core/framework/ZvModuleConstants.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace
{
ZvMidiInputManager* instance = nullptr;

// Holds the backend given to setBackend until the next getInstance takes it; when empty, the
// toolkit's is used.
std::unique_ptr<IZvMidiDeviceBackend>& pendingBackend()
{
    static std::unique_ptr<IZvMidiDeviceBackend> backend;
    return backend;
}

void eraseFrom(std::vector<IZvMidiReceiver*>& list, IZvMidiReceiver* receiver)
{
    list.erase(std::remove(list.begin(), list.end(), receiver), list.end());
}
}

// The bytes B3 07 give 2 * 128 + 7 = 263, with the channel left out. Note-off and note-on share
// kind 0, so a receiver of one note gets both.
int routingKeyOf(const std::uint8_t* data, int size)
{
    if (size < 1)
        return IZvMidiReceiver::kAllMessages;
    const std::uint8_t status = data[0];
    const int number = size > 1 ? (data[1] & 0x7F) : 0;
    switch (status & 0xF0)
    {
    case 0x80:
    case 0x90: return 0 * 128 + number;
    case 0xA0: return 1 * 128 + number;
    case 0xB0: return 2 * 128 + number;
    case 0xC0: return 3 * 128 + number;
    case 0xD0: return 4 * 128;
    case 0xE0: return 5 * 128;
    // Of the statuses from 0xF0 up only SysEx has a key; clock and the like reach just the
    // receivers of every message.
    default: return status == 0xF0 ? 6 * 128 : IZvMidiReceiver::kAllMessages;
    }
}

// --- Callback -------------------------------------------------------------------------------------------

ZvMidiInputCallback::ZvMidiInputCallback(ZvMidiInputManager* manager, std::string inputName)
    : manager(manager), inputName(std::move(inputName))
{
}

ZvMidiInputCallback::~ZvMidiInputCallback() = default;

void ZvMidiInputCallback::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    deliver(message);
}

void ZvMidiInputCallback::deliver(const juce::MidiMessage& message)
{
    // Held during the receivers' calls, so removeReceiver returns only when none is running here.
    // A receiver must not add or remove receivers from inside its call, as that needs the
    // exclusive lock on the lists being walked.
    std::shared_lock<sf::contention_free_shared_mutex<36, false>> shared(lock);
    const std::uint8_t* data = message.getRawData();
    const int size = message.getRawDataSize();
    const int key = routingKeyOf(data, size);
    if (key != IZvMidiReceiver::kAllMessages)
    {
        // Receivers of this channel, then those of any channel.
        const int channelKey = data[0] < 0xF0 ? key + kRoutingChannelStride * ((data[0] & 0x0F) + 1) : key;
        // Note 60 with channel bits 2 has the key 60 and the channel key 60 + 1024 * 3 = 3132.
        for (const int k : {channelKey, key})
        {
            if (const auto found = routed.find(k); found != routed.end())
                for (IZvMidiReceiver* receiver : found->second)
                    receiver->receiveMidiMessage(inputName, message);
            // A SysEx has no channel, so both keys are equal; without this its receivers would be
            // called twice.
            if (channelKey == key)
                break;
        }
    }
    for (IZvMidiReceiver* receiver : unrouted)
        receiver->receiveMidiMessage(inputName, message);
}

void ZvMidiInputCallback::addReceiver(IZvMidiReceiver* receiver)
{
    // Asked before the lock is taken, so the receiver's own code does not run under it.
    const int key = receiver->getRoutingKey();
    std::unique_lock<sf::contention_free_shared_mutex<36, false>> exclusive(lock);
    if (!receivers.insert(receiver).second)
        return;
    keys[receiver] = key;
    if (key == IZvMidiReceiver::kAllMessages)
        unrouted.push_back(receiver);
    else
        routed[key].push_back(receiver);
}

bool ZvMidiInputCallback::removeReceiver(IZvMidiReceiver* receiver)
{
    std::unique_lock<sf::contention_free_shared_mutex<36, false>> exclusive(lock);
    if (receivers.erase(receiver) == 0)
        return false;
    // The key it was filed under, not getRoutingKey, which already gives the new one when
    // updateRouting calls this.
    const int key = keys[receiver];
    keys.erase(receiver);
    if (key == IZvMidiReceiver::kAllMessages)
        eraseFrom(unrouted, receiver);
    else if (auto found = routed.find(key); found != routed.end())
    {
        eraseFrom(found->second, receiver);
        if (found->second.empty())
            routed.erase(found);
    }
    return true;
}

void ZvMidiInputCallback::updateRouting(IZvMidiReceiver* receiver)
{
    // Added again only where it was removed, so a receiver does not gain inputs it was not on.
    if (removeReceiver(receiver))
        addReceiver(receiver);
}

std::vector<IZvMidiReceiver*> ZvMidiInputCallback::getReceivers() const
{
    return {receivers.begin(), receivers.end()};
}

// --- Manager --------------------------------------------------------------------------------------------

ZvMidiInputManager& ZvMidiInputManager::getInstance()
{
    if (instance == nullptr)
    {
        std::unique_ptr<IZvMidiDeviceBackend> backend = std::move(pendingBackend());
        if (!backend)
            backend = makeJuceMidiDeviceBackend();
        instance = new ZvMidiInputManager(std::move(backend));
        registerModuleRelease(&ZvMidiInputManager::releaseInstance);
    }
    return *instance;
}

ZvMidiInputManager* ZvMidiInputManager::getInstanceIfExists() { return instance; }

void ZvMidiInputManager::releaseInstance()
{
    // The pointer is cleared before the delete, so code reached from the destructor finds no
    // manager instead of a half-destroyed one.
    ZvMidiInputManager* gone = instance;
    instance = nullptr;
    delete gone;
}

void ZvMidiInputManager::setBackend(std::unique_ptr<IZvMidiDeviceBackend> backend)
{
    releaseInstance();
    pendingBackend() = std::move(backend);
}

ZvMidiInputManager::ZvMidiInputManager(std::unique_ptr<IZvMidiDeviceBackend> b) : backend(std::move(b))
{
    rescanDevices();
}

ZvMidiInputManager::~ZvMidiInputManager()
{
    // Inputs first: once they are gone no driver thread is inside a callback.
    inputs.clear();
    // A set, so that a receiver on several inputs is detached once; those attached without any
    // input are found only in receiversOfAllInputs.
    std::set<IZvMidiReceiver*> all = receiversOfAllInputs;
    for (const auto& [id, callback] : callbacks)
        for (IZvMidiReceiver* receiver : callback->getReceivers())
            all.insert(receiver);
    for (IZvMidiReceiver* receiver : all)
        receiver->attachToInput(nullptr, -1);
    callbacks.clear();
}

std::vector<std::string> ZvMidiInputManager::getInputNames() const
{
    // These two entries put device n at position n + 2, which the port choices of
    // ZvMidiEventSource rely on.
    std::vector<std::string> names{"Not Connected", "-"};
    names.insert(names.end(), inputNames.begin(), inputNames.end());
    return names;
}

void ZvMidiInputManager::rescanDevices()
{
    devices = backend ? backend->listInputs() : std::vector<ZvMidiDeviceInfo>{};
    outputNames = backend ? backend->listOutputNames() : std::vector<std::string>{};
    inputNames.clear();
    for (const ZvMidiDeviceInfo& device : devices)
        inputNames.push_back(device.name);
    // Devices already open ignore the repeated receiver but pass it their new index. The loop
    // walks a copy, so a receiver that leaves the list meanwhile does not break it.
    for (IZvMidiReceiver* receiver : std::set<IZvMidiReceiver*>(receiversOfAllInputs))
        for (int i = 0; i < static_cast<int>(devices.size()); ++i)
            addReceiver(i, receiver);
}

bool ZvMidiInputManager::addReceiver(int index, IZvMidiReceiver* receiver)
{
    if (index < 0 || index >= static_cast<int>(devices.size()) || receiver == nullptr || !backend)
        return false;
    const ZvMidiDeviceInfo& device = devices[static_cast<std::size_t>(index)];
    if (inputs.find(device.identifier) == inputs.end())
    {
        auto callback = std::make_unique<ZvMidiInputCallback>(this, device.name);
        std::unique_ptr<IZvMidiDeviceInput> input = backend->openInput(device.identifier, callback.get());
        if (!input)
            return false;
        // An earlier callback of this device has no input any more: nothing runs in it.
        callbacks[device.identifier] = std::move(callback);
        // Started only once the map owns the callback; messages that arrive before the receiver is
        // added find empty lists.
        input->start();
        inputs[device.identifier] = std::move(input);
    }
    callbacks[device.identifier]->addReceiver(receiver);
    receiver->attachToInput(this, index);
    return true;
}

bool ZvMidiInputManager::addReceiverToAllInputs(IZvMidiReceiver* receiver)
{
    if (receiver == nullptr)
        return false;
    // Attached even without inputs, so that it leaves this list when it goes.
    bool attached = false;
    // The call stands left of the ||, or the first success would skip the remaining devices.
    for (int i = 0; i < static_cast<int>(devices.size()); ++i)
        attached = addReceiver(i, receiver) || attached;
    if (!attached)
        receiver->attachToInput(this, -1);
    receiversOfAllInputs.insert(receiver);
    return true;
}

void ZvMidiInputManager::removeReceiverFromAllInputs(IZvMidiReceiver* receiver)
{
    for (const auto& [id, callback] : callbacks)
        callback->removeReceiver(receiver);
    // Without this the next rescan would add the receiver back. Detaching it is left to the
    // caller.
    receiversOfAllInputs.erase(receiver);
}

void ZvMidiInputManager::updateRouting(IZvMidiReceiver* receiver)
{
    for (const auto& [id, callback] : callbacks)
        callback->updateRouting(receiver);
}

ZvMidiInputCallback* ZvMidiInputManager::getCallback(int index) const
{
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    const auto found = callbacks.find(devices[static_cast<std::size_t>(index)].identifier);
    return found == callbacks.end() ? nullptr : found->second.get();
}
