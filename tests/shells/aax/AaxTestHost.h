/*
 * Splits the host into a recorder for the description and a set of services for one running
 * instance. Ownership runs downward: a Collection owns its Effects, and each Effect owns the
 * property maps and component descriptors it hands out, while other records refer to them by raw
 * pointer. The Collection must therefore outlive any use of those pointers. A recorded Component
 * gives Instance its field sizes, so describing comes before playing. Logs and prepared answers
 * are public members that tests read and set directly.
 */
#pragma once

// A host of our AAX stand-in layer: loads a module through its entry points, records the effect description,
// and plays an instance: data model, direct data, the algorithm's private data fields and audio buffers.

#include "platform/aax/ZvAaxPlatform.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aaxhost
{
// ---- Description recorder ----

struct PropertyMap final : AAX_IPropertyMap
{
    // One entry per id, holding the latest value.
    std::map<AAX_CPropertyID, std::int32_t> values;
    std::map<AAX_CPropertyID, std::vector<AAX_SIDTriad>> idLists;
    AAX_Result AddProperty(AAX_CPropertyID id, std::int32_t value) override;
    AAX_Result AddPropertyWithIDArray(AAX_CPropertyID id, const AAX_SIDTriad* ids, std::uint32_t count) override;
};

// A plain value that can be copied freely; copies share the property map, which they do not own.
struct Component
{
    std::vector<std::pair<std::string, AAX_CFieldIndex>> fields; // kind, field
    // Sizes in bytes, by field.
    std::map<AAX_CFieldIndex, std::int32_t> privateDataSizes;
    // Zero without a data-in port, in which case Instance::receivePacket copies nothing.
    std::uint32_t packetSize = 0;
    // Stays at -1 until a data-in port is added.
    std::int32_t portType = -1;
    std::vector<AAX_CTypeID> meters;
    PropertyMap* properties = nullptr;
    AAX_CProcessProc process = nullptr;
    AAX_CInstanceInitProc instanceInit = nullptr;
    AAX_CBackgroundProc background = nullptr;
};

// Needed ahead of its definition because a descriptor refers to the effect that owns it.
class Effect;
struct ComponentDescriptor final : AAX_IComponentDescriptor
{
    explicit ComponentDescriptor(Effect& effect) : effect(effect) {}
    Effect& effect;
    // The component being put together. Only AddComponent makes it part of the effect.
    Component current;
    AAX_Result Clear() override;
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t size, std::int32_t type) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) override;
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, std::uint32_t count) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                     AAX_CInstanceInitProc init, AAX_CBackgroundProc background) override;
};

struct MeterDescription
{
    AAX_CTypeID id;
    std::string name;
    // Not owned; the map lives in the effect that made it.
    PropertyMap* properties;
};

class Effect final : public AAX_IEffectDescriptor
{
public:
    // Copies taken at each AddComponent, in that order.
    std::vector<Component> components;
    std::vector<std::string> names;
    std::vector<std::pair<AAX_CProcPtrID, AAX_CProcPtr>> procs;
    std::vector<std::pair<std::int32_t, std::string>> resources;
    std::uint32_t category = 0;
    PropertyMap* properties = nullptr;
    std::vector<MeterDescription> meters;
    int failNameCalls = 0; // the next n AddName calls fail

    std::vector<std::unique_ptr<PropertyMap>> maps;
    // Each descriptor refers back to its effect, so an Effect must stay at one address. Collection
    // sees to that by keeping it in a unique_ptr.
    std::vector<std::unique_ptr<ComponentDescriptor>> componentDescriptors;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* map) override;
    AAX_Result AddCategory(std::uint32_t bits) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddProcPtr(AAX_CProcPtr proc, AAX_CProcPtrID id) override;
    AAX_Result AddResourceInfo(std::int32_t type, const char* file) override;
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* map) override;

    AAX_CProcPtr proc(AAX_CProcPtrID id) const;
};

// Acts as its own host services, so assertion failures raised during description land in the same
// object as the description.
class Collection final : public AAX_ICollection, public AAX_IHostServices
{
public:
    // Owns every effect handed out, whether or not it was added.
    std::vector<std::unique_ptr<Effect>> descriptors;
    std::vector<std::pair<std::string, Effect*>> effects;
    std::string manufacturer;
    std::vector<std::string> packages;
    std::vector<std::pair<std::string, std::string>> assertions;
    // Copied when an Effect is created, so it must be set before the plug-in asks for a
    // descriptor. A later change does not reach existing effects.
    int failNameCalls = 0;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* effect) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_IHostServices* GetHostServices() override { return this; }
    AAX_Result HandleAssertFailure(const char* source, const char* condition) override;
};

// ---- Module ----

class Module
{
public:
    explicit Module(const std::string& path);
    ~Module();
    // Tells only that the library was opened. An entry point can still be null and needs its own
    // check before it is called.
    bool loaded() const { return handle != nullptr; }

    // This and the pointers below are null when loading failed, and valid only while the Module
    // lives.
    AAX_Result (*startup)(void*) = nullptr;
    AAX_Result (*shutdown)(void*) = nullptr;
    AAX_Result (*sdkVersion)(std::uint64_t*) = nullptr;
    AAX_Result (*registerPlugin)(void*, AAX_ICollection*) = nullptr;
    AAX_Result (*registerComponent)(void*, std::uint32_t, void**) = nullptr;
    AAX_Result (*classFactory)(void*, AAX_CProcPtrID, AAX_CProcPtr*) = nullptr;
    AAX_Result (*canUnloadNow)(void*) = nullptr;

private:
    void* handle = nullptr;
};

// ---- Host services of one instance ----

struct Controller final : AAX_IController
{
    // The rate and stem formats are read at every call, so a test can change them between two
    // calls.
    double sampleRate = 48000.0;
    AAX_EStemFormat inputStem = AAX_eStemFormat_Stereo;
    AAX_EStemFormat outputStem = AAX_eStemFormat_Stereo;
    std::vector<std::int32_t> latencies;
    // Field and a copy of the bytes for each accepted packet.
    std::vector<std::pair<AAX_CFieldIndex, std::vector<std::uint8_t>>> packets;
    bool failPosts = false;
    // Runs inside PostPacket on the caller's buffer, so it must copy whatever it wants to keep.
    std::function<void(const void*, std::uint32_t)> onPacket;

    AAX_Result GetSampleRate(double* rate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const override;
    AAX_Result SetSignalLatency(std::int32_t samples) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override;
};

struct AutomationCall
{
    std::string kind; // "register", "unregister", "touch", "set", "current", "release"
    std::string id;
    // Stays 0 for the kinds that carry no value, which matters because comparison covers all three
    // members.
    double value = 0.0;
    bool operator==(const AutomationCall&) const = default;
};

struct Automation final : AAX_IAutomationDelegate
{
    // All kinds share one list, so the order between, say, a touch and a set can be checked.
    std::vector<AutomationCall> calls;
    // When set, a set-value request is answered at once with UpdateParameterNormalizedValue, as hosts do.
    AAX_CEffectParameters* answerTo = nullptr;

    AAX_Result RegisterParameter(AAX_CParamID id) override;
    AAX_Result UnregisterParameter(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override;
    AAX_Result PostCurrentValue(AAX_CParamID id, double normalized) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;
    // Returns copies in call order; the result is empty if nothing matches.
    std::vector<AutomationCall> only(const std::string& kind) const;
};

struct Transport final : AAX_ITransport
{
    double tempo = 0.0; // 0: the host gives none
    AAX_Result GetCurrentTempo(double* bpm) const override;
};

// The private data and buffers of one algorithm instance, laid out as the component describes them.
class Instance final : public AAX_IPrivateDataAccess
{
public:
    // The component is read only during construction. The one channel count serves both inputs and
    // outputs.
    Instance(const Component& component, int channels);
    // An array of nine pointers indexed by field. Its address stays the same for the life of the
    // instance, while entries can change.
    void* context() { return fields.data(); }
    // For writing and reading bytes in place. Resizing a block would leave the algorithm's field
    // pointing at the old storage.
    std::vector<std::uint8_t>& block(AAX_CFieldIndex field) { return blocks[field]; }
    // Resets fields 5, 6 and 7 through the data model (the host's reset of the private data).
    void resetFields(AAX_CEffectParameters& effect);
    // Copies a posted packet into field 4.
    void receivePacket(const void* data, std::uint32_t size);
    // Replaces the output of the previous block with silence, so results must be read or copied
    // before the next call.
    void setBlock(const std::vector<std::vector<float>>& input, std::size_t start, int length);
    std::vector<std::vector<float>> output;
    // One tap per meter the component describes. The algorithm writes here through pointers, so
    // the vector must not be resized.
    std::vector<float> meterTaps;

    AAX_Result ReadPortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size, void* buffer) override;
    AAX_Result WritePortDirect(AAX_CFieldIndex field, std::uint32_t offset, std::uint32_t size,
                               const void* buffer) override;
    // Refused accesses are listed too, in call order.
    std::vector<std::pair<AAX_CFieldIndex, std::uint32_t>> reads, writes; // field, offset

private:
    int channels;
    std::map<AAX_CFieldIndex, std::vector<std::uint8_t>> blocks;
    // The algorithm gets this copy, so anything it writes to its inputs does not reach the test's
    // own signal.
    std::vector<std::vector<float>> input;
    std::vector<float*> inputPointers, outputPointers, tapPointers;
    std::int32_t length = 0;
    std::vector<std::uint8_t> packet;
    std::vector<void*> fields;
    bool packetReceived = false;
};
}
