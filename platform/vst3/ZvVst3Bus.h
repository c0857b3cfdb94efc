#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Steinberg::Vst
{
// One bus of a component: name, main or auxiliary, flags, active state. Host's user-interface thread.
class Bus
{
public:
    Bus(std::string_view name, BusType busType, int32 flags);
    virtual ~Bus() = default;

    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

    void setName(std::string_view name);
    const String128& getName() const { return name; }
    BusType getBusType() const { return busType; }
    int32 getFlags() const { return flags; }

    // Fills everything but media type and direction, which the list knows.
    virtual void getInfo(BusInfo& info) const;

private:
    String128 name{};
    BusType busType;
    int32 flags;
    bool active = false;
};

// An audio bus and its speaker arrangement.
class AudioBus : public Bus
{
public:
    AudioBus(std::string_view name, BusType busType, int32 flags, SpeakerArrangement arrangement);

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement newArrangement) { arrangement = newArrangement; }
    int32 getChannelCount() const { return SpeakerArr::getChannelCount(arrangement); }

    void getInfo(BusInfo& info) const override;

private:
    SpeakerArrangement arrangement;
};

// The buses of one media type and direction, owned, in index order.
class BusList
{
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}

    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }

    Bus* add(std::unique_ptr<Bus> bus);
    Bus* at(int32 index) const;
    int32 size() const { return int32(buses.size()); }
    void clear() { buses.clear(); }

    // BusInfo of bus `index`; false when there is none.
    bool getInfo(int32 index, BusInfo& info) const;

private:
    MediaType type;
    BusDirection direction;
    std::vector<std::unique_ptr<Bus>> buses;
};
}
