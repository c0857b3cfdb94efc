/*
 * Describes a component's buses to the host in two layers. BusList finds the bus and writes what
 * the whole list shares, then the bus's virtual getInfo adds its own fields, with AudioBus
 * supplying the channel count.
 */
#include "platform/vst3/ZvVst3Bus.h"

#include "platform/vst3/ZvVst3Strings.h"

#include <cstring>

namespace Steinberg::Vst
{
Bus::Bus(std::string_view busName, BusType type, int32 busFlags) : busType(type), flags(busFlags)
{
    setName(busName);
    active = (busFlags & BusInfo::kDefaultActive) != 0;
}

void Bus::setName(std::string_view newName) { Zv::Vst3::utf8ToUtf16(newName, name, 128); }

void Bus::getInfo(BusInfo& info) const
{
    std::memcpy(info.name, name, sizeof(String128));
    info.busType = busType;
    info.flags = uint32(flags);
    info.channelCount = 0;
}

AudioBus::AudioBus(std::string_view busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), arrangement(arr)
{
}

void AudioBus::getInfo(BusInfo& info) const
{
    Bus::getInfo(info);
    info.channelCount = getChannelCount();
}

Bus* BusList::add(std::unique_ptr<Bus> bus)
{
    if (bus == nullptr)
        return nullptr;
    // The list owns each bus through a pointer, so the address returned here stays valid when the
    // vector grows, until clear or the list's end.
    buses.push_back(std::move(bus));
    return buses.back().get();
}

Bus* BusList::at(int32 index) const { return index >= 0 && index < size() ? buses[size_t(index)].get() : nullptr; }

bool BusList::getInfo(int32 index, BusInfo& info) const
{
    const Bus* bus = at(index);
    if (bus == nullptr)
        return false;
    // The reset must come first, as it would wipe fields already filled. On a bad index info is
    // left unchanged.
    info = BusInfo{};
    info.mediaType = type;
    info.direction = direction;
    bus->getInfo(info);
    return true;
}
}
