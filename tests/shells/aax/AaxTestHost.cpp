/*
 * Plays the AAX host by recording what a plug-in tells it and by holding the memory an algorithm
 * runs on. During description a Collection hands out Effects, which hand out component descriptors
 * and property maps, and the finished pieces end up in plain containers that a test reads back. At
 * run time Controller, Automation and Transport log or answer the plug-in's calls, while Instance
 * keeps a table of field pointers in step with its buffers. Packets posted to the Controller reach
 * an Instance only if the test passes them on, for example through onPacket. Switches such as
 * failPosts and failNameCalls make calls fail on demand.
 */
#include "AaxTestHost.h"

#include "core/framework/ZvShellAlgorithmContext.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace aaxhost
{
// A repeated id overwrites the earlier value, so the last one given is what a test sees.
AAX_Result PropertyMap::AddProperty(AAX_CPropertyID id, std::int32_t value)
{
    values[id] = value;
    return AAX_SUCCESS;
}

// Copies the triads, so the caller may drop its array afterwards. A second call with the same id
// replaces the list instead of extending it.
AAX_Result PropertyMap::AddPropertyWithIDArray(AAX_CPropertyID id, const AAX_SIDTriad* ids, std::uint32_t count)
{
    idLists[id].assign(ids, ids + count);
    return AAX_SUCCESS;
}

// Resets only the working copy. Components already passed to AddComponent are separate copies and
// keep their contents.
AAX_Result ComponentDescriptor::Clear()
{
    current = Component{};
    return AAX_SUCCESS;
}
// Each of the field calls appends its kind and index in call order, without looking for an index
// that is already taken.
AAX_Result ComponentDescriptor::AddAudioIn(AAX_CFieldIndex f) { current.fields.push_back({"audio in", f}); return AAX_SUCCESS; }
AAX_Result ComponentDescriptor::AddAudioOut(AAX_CFieldIndex f) { current.fields.push_back({"audio out", f}); return AAX_SUCCESS; }
AAX_Result ComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex f) { current.fields.push_back({"length", f}); return AAX_SUCCESS; }
AAX_Result ComponentDescriptor::AddSideChainIn(AAX_CFieldIndex f) { current.fields.push_back({"side-chain", f}); return AAX_SUCCESS; }
// Size and type are single values per component: a second port would add another field entry but
// replace both of them.
AAX_Result ComponentDescriptor::AddDataInPort(AAX_CFieldIndex f, std::uint32_t size, std::int32_t type)
{
    current.fields.push_back({"data in", f});
    current.packetSize = size;
    current.portType = type;
    return AAX_SUCCESS;
}
// The options argument is ignored. The size is kept per field, and Instance later allocates
// exactly that many bytes for it.
AAX_Result ComponentDescriptor::AddPrivateData(AAX_CFieldIndex f, std::int32_t size, std::int32_t)
{
    current.fields.push_back({"private", f});
    current.privateDataSizes[f] = size;
    return AAX_SUCCESS;
}
AAX_Result ComponentDescriptor::AddMeters(AAX_CFieldIndex f, const AAX_CTypeID* ids, std::uint32_t count)
{
    current.fields.push_back({"meters", f});
    current.meters.assign(ids, ids + count);
    return AAX_SUCCESS;
}
// The effect owns the map, so the raw pointer stored in a Component stays valid through Clear and
// for as long as the effect lives.
AAX_IPropertyMap* ComponentDescriptor::NewPropertyMap() { return effect.NewPropertyMap(); }
AAX_Result ComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                                      AAX_CInstanceInitProc init, AAX_CBackgroundProc background)
{
    current.process = process;
    // The cast holds only for maps made by NewPropertyMap of this host. A null map stays null.
    current.properties = static_cast<PropertyMap*>(properties);
    current.instanceInit = init;
    current.background = background;
    return AAX_SUCCESS;
}

AAX_IComponentDescriptor* Effect::NewComponentDescriptor()
{
    // Held through unique_ptr, so the returned address stays valid when later calls make the
    // vector grow.
    componentDescriptors.push_back(std::make_unique<ComponentDescriptor>(*this));
    return componentDescriptors.back().get();
}
AAX_Result Effect::AddComponent(AAX_IComponentDescriptor* c)
{
    // Stores a copy of the current state, which lets the plug-in clear the same descriptor and
    // fill it again for its next component.
    components.push_back(static_cast<ComponentDescriptor*>(c)->current);
    return AAX_SUCCESS;
}
AAX_IPropertyMap* Effect::NewPropertyMap()
{
    maps.push_back(std::make_unique<PropertyMap>());
    return maps.back().get();
}
AAX_Result Effect::SetProperties(AAX_IPropertyMap* map)
{
    properties = static_cast<PropertyMap*>(map);
    return AAX_SUCCESS;
}
AAX_Result Effect::AddCategory(std::uint32_t bits)
{
    // Bits add up over calls: 1 and then 4 give 5.
    category |= bits;
    return AAX_SUCCESS;
}
AAX_Result Effect::AddName(const char* name)
{
    // With failNameCalls at 2, the first two names are refused and not recorded, and the third is
    // stored.
    if (failNameCalls > 0)
    {
        --failNameCalls;
        return AAX_ERROR_NULL_OBJECT;
    }
    names.emplace_back(name);
    return AAX_SUCCESS;
}
AAX_Result Effect::AddProcPtr(AAX_CProcPtr proc, AAX_CProcPtrID id)
{
    procs.push_back({id, proc});
    return AAX_SUCCESS;
}
AAX_Result Effect::AddResourceInfo(std::int32_t type, const char* file)
{
    resources.push_back({type, file});
    return AAX_SUCCESS;
}
AAX_Result Effect::AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* map)
{
    meters.push_back({id, name, static_cast<PropertyMap*>(map)});
    return AAX_SUCCESS;
}
// A linear search in order of registration, so the first entry wins if an id was added twice. An
// id that was never added gives null.
AAX_CProcPtr Effect::proc(AAX_CProcPtrID id) const
{
    for (const auto& [procId, proc] : procs)
        if (procId == id)
            return proc;
    return nullptr;
}

AAX_IEffectDescriptor* Collection::NewDescriptor()
{
    descriptors.push_back(std::make_unique<Effect>());
    // Each new effect gets its own copy of the counter, so every effect refuses that many names
    // and the collection's value is not used up.
    descriptors.back()->failNameCalls = failNameCalls;
    return descriptors.back().get();
}
AAX_Result Collection::AddEffect(const char* id, AAX_IEffectDescriptor* effect)
{
    // Only a pointer is stored here; ownership stays in descriptors. A descriptor that was made
    // but never added therefore appears there and not in effects.
    effects.push_back({id, static_cast<Effect*>(effect)});
    return AAX_SUCCESS;
}
AAX_Result Collection::SetManufacturerName(const char* name)
{
    manufacturer = name;
    return AAX_SUCCESS;
}
AAX_Result Collection::AddPackageName(const char* name)
{
    packages.emplace_back(name);
    return AAX_SUCCESS;
}
AAX_Result Collection::HandleAssertFailure(const char* source, const char* condition)
{
    assertions.push_back({source, condition});
    return AAX_SUCCESS;
}

Module::Module(const std::string& path)
{
    // RTLD_NOW resolves the module's undefined functions at load, so a missing one fails here and
    // not in the middle of a test. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // later.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return;
    // Takes the pointer type from the member being filled, so the cast follows the declaration in
    // the class. An entry point that the module does not export becomes null.
    const auto entry = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    };
    entry(startup, "ACFStartup");
    entry(shutdown, "ACFShutdown");
    entry(sdkVersion, "ACFGetSDKVersion");
    entry(registerPlugin, "ACFRegisterPlugin");
    entry(registerComponent, "ACFRegisterComponent");
    entry(classFactory, "ACFGetClassFactory");
    entry(canUnloadNow, "ACFCanUnloadNow");
}

// After dlclose the entry pointers, and whatever code or objects came from the module, must no
// longer be used.
Module::~Module()
{
    if (handle != nullptr)
        dlclose(handle);
}

AAX_Result Controller::GetSampleRate(double* rate) const
{
    *rate = sampleRate;
    return AAX_SUCCESS;
}
AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* format) const
{
    *format = inputStem;
    return AAX_SUCCESS;
}
AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* format) const
{
    *format = outputStem;
    return AAX_SUCCESS;
}
AAX_Result Controller::SetSignalLatency(std::int32_t samples)
{
    // Keeps the whole history, so a test can count the reports as well as read the last one.
    latencies.push_back(samples);
    return AAX_SUCCESS;
}
AAX_Result Controller::PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size)
{
    // A refused packet is neither recorded nor passed on.
    if (failPosts)
        return AAX_ERROR_NULL_OBJECT;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, since the caller's buffer need not outlive the call.
    packets.push_back({field, std::vector<std::uint8_t>(bytes, bytes + size)});
    if (onPacket)
        onPacket(data, size);
    return AAX_SUCCESS;
}

AAX_Result Automation::RegisterParameter(AAX_CParamID id) { calls.push_back({"register", id}); return AAX_SUCCESS; }
AAX_Result Automation::UnregisterParameter(AAX_CParamID id) { calls.push_back({"unregister", id}); return AAX_SUCCESS; }
AAX_Result Automation::PostSetValueRequest(AAX_CParamID id, double normalized)
{
    // Logged before the answer, so calls made by the plug-in while it handles the answer come
    // later in the list.
    calls.push_back({"set", id, normalized});
    if (answerTo != nullptr)
        answerTo->UpdateParameterNormalizedValue(id, normalized, 0);
    return AAX_SUCCESS;
}
AAX_Result Automation::PostCurrentValue(AAX_CParamID id, double normalized)
{
    calls.push_back({"current", id, normalized});
    return AAX_SUCCESS;
}
AAX_Result Automation::PostTouchRequest(AAX_CParamID id) { calls.push_back({"touch", id}); return AAX_SUCCESS; }
AAX_Result Automation::PostReleaseRequest(AAX_CParamID id) { calls.push_back({"release", id}); return AAX_SUCCESS; }
std::vector<AutomationCall> Automation::only(const std::string& kind) const
{
    std::vector<AutomationCall> out;
    for (const AutomationCall& call : calls)
        if (call.kind == kind)
            out.push_back(call);
    return out;
}

AAX_Result Transport::GetCurrentTempo(double* bpm) const
{
    // On failure the caller's variable is left untouched.
    if (tempo <= 0.0)
        return AAX_ERROR_NULL_OBJECT;
    *bpm = tempo;
    return AAX_SUCCESS;
}

Instance::Instance(const Component& component, int channels) : channels(channels), fields(9, nullptr)
{
    // The map's nodes do not move, so the block addresses taken below stay good as long as no
    // block is resized.
    for (const auto& [field, size] : component.privateDataSizes)
        blocks[field].assign(std::size_t(size), 0xA5); // the host's memory is not clean
    // Taps start at -1, so one that was never written differs from one written as 0. The pointers
    // go to the vector's elements, so it must keep its size from here on.
    meterTaps.assign(component.meters.size(), -1.0f);
    for (float& tap : meterTaps)
        tapPointers.push_back(&tap);
    packet.assign(component.packetSize, 0);
    inputPointers.assign(std::size_t(channels), nullptr);
    outputPointers.assign(std::size_t(channels), nullptr);
    // The pointer arrays are entered once; setBlock later changes their contents, not their
    // address. The coefficients field stays null until the first packet arrives.
    fields[kZvAlgorithmFieldInputs] = inputPointers.data();
    fields[kZvAlgorithmFieldOutputs] = outputPointers.data();
    fields[kZvAlgorithmFieldBufferLength] = &length;
    fields[kZvAlgorithmFieldDspState] = blocks[kZvAlgorithmFieldDspState].data();
    fields[kZvAlgorithmFieldPlugIn] = blocks[kZvAlgorithmFieldPlugIn].data();
    fields[kZvAlgorithmFieldScratch] = blocks[kZvAlgorithmFieldScratch].data();
    fields[kZvAlgorithmFieldMeters] = tapPointers.data();
}

// Hands the effect each block's address and byte count, so it works on the same memory that the
// algorithm sees through its fields.
void Instance::resetFields(AAX_CEffectParameters& effect)
{
    for (AAX_CFieldIndex field : {kZvAlgorithmFieldDspState, kZvAlgorithmFieldPlugIn, kZvAlgorithmFieldScratch})
        effect.ResetFieldData(field, blocks[field].data(), std::uint32_t(blocks[field].size()));
}

void Instance::receivePacket(const void* data, std::uint32_t size)
{
    // The smaller size limits the copy. A packet longer than described is cut, and a shorter one
    // leaves the rest of the previous packet in place.
    std::memcpy(packet.data(), data, std::min<std::size_t>(size, packet.size()));
    fields[kZvAlgorithmFieldCoefficients] = packet.data();
}

// Every channel of in needs at least start + n samples. With start 128 and n 64, samples 128 to
// 191 are copied.
void Instance::setBlock(const std::vector<std::vector<float>>& in, std::size_t start, int n)
{
    input.assign(std::size_t(channels), std::vector<float>(std::size_t(n)));
    output.assign(std::size_t(channels), std::vector<float>(std::size_t(n), 0.0f));
    for (int c = 0; c < channels; ++c)
    {
        std::copy_n(in[std::size_t(c)].begin() + std::ptrdiff_t(start), n, input[std::size_t(c)].begin());
        // The assignments above may have moved the storage, so the pointers are taken anew for
        // each block.
        inputPointers[std::size_t(c)] = input[std::size_t(c)].data();
        outputPointers[std::size_t(c)] = output[std::size_t(c)].data();
    }
    length = n;
}

AAX_Result Instance::ReadPortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size, void* buffer)
{
    // Logged before the range check, so refused reads count too.
    reads.push_back({field, offset});
    auto& b = blocks[field];
    // Widened before adding, so the sum does not wrap at 32 bits on a 64-bit build. In a 64-byte
    // block, offset 60 with size 8 gives 68 and is refused without copying anything.
    if (std::size_t(offset) + size > b.size())
        return AAX_ERROR_NULL_OBJECT;
    std::memcpy(buffer, b.data() + offset, size);
    return AAX_SUCCESS;
}

AAX_Result Instance::WritePortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size,
                                     const void* buffer)
{
    writes.push_back({field, offset});
    // A field without private data gets an empty block here, so a write of one or more bytes to it
    // is refused below.
    auto& b = blocks[field];
    if (std::size_t(offset) + size > b.size())
        return AAX_ERROR_NULL_OBJECT;
    std::memcpy(b.data() + offset, buffer, size);
    return AAX_SUCCESS;
}
}
