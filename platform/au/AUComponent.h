#pragma once

// Our stand-in for the Audio Component plug-in interface: the instance record a host holds, the block a
// component's factory function returns (open, close and selector lookup, then the construct and destruct
// hooks and the unit's storage), the base classes' open, close and lookup functions that such a block
// carries, and the calls a host makes through the block.
//
// Threads: open, close and every selector but render and process on the host's main thread; the render and
// process selectors on its render thread.

#include "platform/au/AUTypes.h"

#include <cstddef>

// What the host holds for one open unit: one 64-bit word, the plug-in block once it is open.
struct ComponentInstanceRecord
{
    long long data[1];
};
using AudioComponentInstance = ComponentInstanceRecord*;

// A selector's method: its first argument is the plug-in block; the rest are the selector's own (below).
using AudioComponentMethod = OSStatus (*)(void* self, ...);

struct AudioComponentPlugInInterface
{
    OSStatus (*Open)(void* self, AudioComponentInstance instance);
    OSStatus (*Close)(void* self);
    AudioComponentMethod (*Lookup)(std::int16_t selector);
    void* reserved;
};
static_assert(sizeof(AudioComponentPlugInInterface) == 32);

using AudioComponentFactoryFunction = AudioComponentPlugInInterface* (*)(const AudioComponentDescription* description);

// The block a factory returns: one allocation holding the interface, the hooks and the unit itself.
struct alignas(16) AudioComponentPlugInInstance
{
    AudioComponentPlugInInterface mPlugInInterface;
    // Placement-constructs the unit in `memory` and answers it.
    AUBase* (*mConstruct)(void* memory, AudioComponentInstance instance);
    // Runs the destructor of the unit in `memory`.
    void (*mDestruct)(void* memory);
    void* mPad[2];
    alignas(16) unsigned char mInstanceStorage[16];
};
static_assert(offsetof(AudioComponentPlugInInstance, mInstanceStorage) == 64);

// Selectors the lookups answer, with the arguments their methods take after the block.
constexpr std::int16_t kAudioUnitInitializeSelect = 1;      // ()
constexpr std::int16_t kAudioUnitUninitializeSelect = 2;    // ()
constexpr std::int16_t kAudioUnitGetPropertyInfoSelect = 3; // (id, scope, element, UInt32* size, Boolean* writable)
constexpr std::int16_t kAudioUnitGetPropertySelect = 4;     // (id, scope, element, void* data, UInt32* size)
constexpr std::int16_t kAudioUnitSetPropertySelect = 5;     // (id, scope, element, const void* data, UInt32 size)
constexpr std::int16_t kAudioUnitGetParameterSelect = 6;    // (id, scope, element, AudioUnitParameterValue* value)
constexpr std::int16_t kAudioUnitSetParameterSelect = 7;    // (id, scope, element, value, UInt32 offset)
constexpr std::int16_t kAudioUnitResetSelect = 9;           // (scope, element)
constexpr std::int16_t kAudioUnitRenderSelect = 14; // (flags*, const AudioTimeStamp*, UInt32 bus, UInt32 frames, AudioBufferList* io)
constexpr std::int16_t kAudioUnitProcessSelect = 20; // (flags*, const AudioTimeStamp*, UInt32 frames, AudioBufferList* io)

// The base classes' functions a factory puts into its block.
namespace ZvAuComponentBase
{
// Main thread: a block with room for `storageSize` bytes of unit, the reserved fields null; freed by close.
AudioComponentPlugInInstance* newPlugInInstance(std::size_t storageSize);
// Main thread: constructs the unit through the construct hook and runs its PostConstructor; a status thrown
// there is the answer (the unit is then destroyed again).
OSStatus open(void* self, AudioComponentInstance instance);
// Main thread: destroys the unit through the destruct hook and frees the block.
OSStatus close(void* self);
// Any thread: the method of a selector, nullptr for one the unit does not answer.
AudioComponentMethod lookup(std::int16_t selector);
// As lookup, and the process selector as well (effects that process in place).
AudioComponentMethod processLookup(std::int16_t selector);
}

// What a host calls: opens a unit through its factory (nullptr when the factory or open fails), the unit an
// open instance holds, the method for a selector, and close (which also frees the record).
AudioComponentInstance zvAuComponentInstanceNew(AudioComponentFactoryFunction factory,
                                                const AudioComponentDescription& description);
AudioUnit zvAuComponentUnit(AudioComponentInstance instance);
AudioComponentMethod zvAuComponentMethod(AudioComponentInstance instance, std::int16_t selector);
void* zvAuComponentPlugIn(AudioComponentInstance instance);
OSStatus zvAuComponentInstanceDispose(AudioComponentInstance instance);
