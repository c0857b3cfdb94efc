/*
 * Builds the effect description the host loads and supplies the procedures it calls afterwards.
 * GetEffectDescriptions sets the format names, then describeEffectCollection reads a temporary
 * type group and fills one effect with its components, properties, factories, names and meters
 * before adding it to the collection. Failed descriptor calls are reported through check and the
 * description continues, while some missing objects end it with an error. During processing the
 * host passes records laid out as describeEffectComponent declared them, and the plug-in pointer
 * in each record leads to the plug-in's own algorithm.
 */
#include "shells/aax/ZvShell_Describe.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvFloatingPointGuard.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/framework/ZvShellAlgorithmContext.h"
#include "core/log/ZvDebugLog.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"
#include "platform/aax/AAX_Entry.h"
#include "shells/aax/ZvShell_AAX_GUI.h"
#include "shells/aax/ZvShell_DirectData.h"
#include "shells/aax/ZvShell_EffectParameters.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kSource = "ZvShell_Describe";

// Reports a failed descriptor call; the description goes on.
void check(AAX_IHostServices* services, AAX_Result result, const char* condition)
{
    if (result != AAX_SUCCESS && services != nullptr)
        services->HandleAssertFailure(kSource, condition);
}
// Both macros need a variable named services in the calling function. They differ only in the
// condition text that is reported.
#define ZV_CHECK(call) check(services, (call), "err == AAX_SUCCESS")
#define ZV_CHECK_MAP(call) check(services, (call), "err == 0")

// Kinds 2 and 4 share type 2, and kinds 5 and 6 share type 5. Anything outside 1 to 6 gives 0,
// including the 0 that the caller passes for a meter without a row.
std::int32_t meterTypeForKind(std::int32_t kind)
{
    switch (kind)
    {
    case 1: return 1;
    case 2:
    case 4: return 2;
    case 3: return 3;
    case 5:
    case 6: return 5;
    default: return 0;
    }
}

// The cast drops the signature, so the id registered with the pointer is what tells the host how
// to call it.
AAX_CProcPtr asProc(auto function) { return reinterpret_cast<AAX_CProcPtr>(function); }
}

std::uint32_t constraintFlagsForType(std::uint32_t flags)
{
    struct Row
    {
        int bit;
        std::uint32_t category;
    };
    // Several flag bits can lead to one category, and bit 6 sets two category bits at once. Flags
    // 0x28 have bits 3 and 5 set and give 0x10 | 0x8 = 0x18. Bits without a row, such as 8, add
    // nothing.
    static constexpr Row rows[] = {
        {0, 0x2000}, {7, 0x2000}, {11, 0x2000}, {16, 0x2000}, {1, 0x1},    {14, 0x1},   {19, 0x1},
        {2, 0x2},    {3, 0x10},   {4, 0x10},    {5, 0x8},     {6, 0x3},    {9, 0x800},  {10, 0x800},
        {12, 0x800}, {15, 0x40},  {18, 0x100},  {20, 0x200},  {25, 0x20},
    };
    std::uint32_t category = 0;
    for (const Row& row : rows)
        if (flags & (1u << row.bit))
            category |= row.category;
    return category;
}

void describeEffectComponent(IVekPlugInTypeGroup& group, int typeIndex, int latency, bool sidechain,
                             AAX_EStemFormat stem, AAX_IComponentDescriptor& component, AAX_IHostServices* services)
{
    AAX_IPropertyMap* properties = component.NewPropertyMap();
    // A missing map is reported but does not end the description: the fields are still added and
    // the property steps are skipped.
    if (properties == nullptr)
        check(services, AAX_ERROR_NULL_OBJECT, "err == AAX_SUCCESS");
    const auto layout = std::uint32_t(AAX_StemFormatIndex(stem));
    const int channels = AAX_StemFormatChannelCount(stem);
    // The field constants must agree with the layout of ZvShellAlgorithmContext, because
    // aaxProcessProc reads the host's record through that struct.
    ZV_CHECK(component.AddAudioIn(kZvAlgorithmFieldInputs));
    ZV_CHECK(component.AddAudioOut(kZvAlgorithmFieldOutputs));
    ZV_CHECK(component.AddAudioBufferLength(kZvAlgorithmFieldBufferLength));
    if (sidechain)
        ZV_CHECK(component.AddSideChainIn(kZvAlgorithmFieldSidechain));
    ZV_CHECK(component.AddDataInPort(kZvAlgorithmFieldCoefficients,
                                     std::uint32_t(groltCoefficientBlockSize(layout)), AAX_eDataInPortType_Unbuffered));
    // Eight bytes hold one plug-in pointer in a 64-bit process. The record's field points at this
    // block, which is why aaxProcessProc dereferences twice.
    ZV_CHECK(component.AddPrivateData(kZvAlgorithmFieldPlugIn, 8, AAX_ePrivateDataOptions_DefaultOptions));
    ZV_CHECK(component.AddPrivateData(kZvAlgorithmFieldDspState, std::int32_t(groltDspStateSize(layout)),
                                      AAX_ePrivateDataOptions_DefaultOptions));
    // One share of 28 bytes for each channel and one more: 28 * 2 = 56 bytes for mono, 28 * 3 = 84
    // for stereo.
    ZV_CHECK(component.AddPrivateData(kZvAlgorithmFieldScratch, 28 * (channels + 1),
                                      AAX_ePrivateDataOptions_DefaultOptions));
    if (properties != nullptr)
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_LatencySamples, latency));
    if (stem != AAX_eStemFormat_Mono && stem != AAX_eStemFormat_Stereo)
        return;

    const bool mono = stem == AAX_eStemFormat_Mono;
    IVekPlugInType* type = group.getType(mono ? typeIndex : typeIndex + 1);
    // Without a type the component keeps the fields declared above but gets no meters, ids or
    // process procedure.
    if (type == nullptr)
        return;
    std::vector<AAX_CTypeID> meters;
    for (int i = 0; i < type->getNumMeters(); ++i)
        meters.push_back(type->getMeterId(i));
    ZV_CHECK(component.AddMeters(kZvAlgorithmFieldMeters, meters.data(), std::uint32_t(meters.size())));

    const VekPlugInIds record = type->getPlugInIds(mono ? 1 : 2);
    const std::uint32_t native = record.ids[0], audioSuite = record.ids[1], dsp = record.ids[2];
    const std::uint32_t fixedDsp = mono ? fourCC("Dsp1") : fourCC("Dsp2");
    const std::uint32_t fixedNative = mono ? fourCC("Nat1") : fourCC("Nat2");
    const std::uint32_t manufacturer = type->getManufacturerId(), product = type->getProductId();
    std::vector<AAX_SIDTriad> related;
    // An id of zero means the type has none and is left out. The fixed ids are added in either
    // case, so the list holds two to four entries.
    if (dsp != 0)
        related.push_back({manufacturer, product, dsp});
    if (native != 0)
        related.push_back({manufacturer, product, native});
    related.push_back({manufacturer, product, fixedDsp});
    related.push_back({manufacturer, product, fixedNative});
    if (properties != nullptr)
    {
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_InputStemFormat, stem));
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_OutputStemFormat, stem));
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_Component60, 1));
        // The type's own native id only decides which value is used here: when it is set, the
        // property gets Nt01 or Nt02, and the id itself appears in the related list. Without it
        // the fixed Nat1 or Nat2 is used.
        const std::uint32_t nativeId = native != 0 ? (mono ? fourCC("Nt01") : fourCC("Nt02")) : fixedNative;
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_PlugInID_Native, std::int32_t(nativeId)));
        if (mono)
            ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                                                 std::int32_t(audioSuite != 0 ? audioSuite : fourCC("ASRF"))));
        ZV_CHECK_MAP(properties->AddPropertyWithIDArray(AAX_eProperty_RelatedPlugInList_A, related.data(),
                                                        std::uint32_t(related.size())));
        ZV_CHECK_MAP(properties->AddPropertyWithIDArray(AAX_eProperty_RelatedPlugInList_B, related.data(),
                                                        std::uint32_t(related.size())));
    }
    // Comes last so that the property map is complete when it is handed over.
    ZV_CHECK(component.AddProcessProc_Native(aaxProcessProc, properties, aaxInstanceInitProc, nullptr));
}

AAX_Result describeEffectCollection(AAX_ICollection* collection)
{
    AAX_IHostServices* services = collection->GetHostServices();
    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // A group of its own, without an environment; it goes on every path out.
    const std::unique_ptr<IVekPlugInTypeGroup> group(createGroltPlugInTypeGroup(nullptr));
    // The first type supplies the values of the whole effect, including the latency and sidechain
    // setting of both components. The second type is read only inside the stereo component.
    IVekPlugInType* type = group ? group->getType(0) : nullptr;
    if (type == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    const std::string name = type->getIdentifierName(0);
    const std::uint32_t category = constraintFlagsForType(std::uint32_t(type->getCategoryFlags()));
    const int latency = type->getLatencySamples();
    const bool sidechain = type->hasSidechainInput();

    if (AAX_IComponentDescriptor* component = effect->NewComponentDescriptor())
    {
        describeEffectComponent(*group, 0, latency, sidechain, AAX_eStemFormat_Mono, *component, services);
        ZV_CHECK(effect->AddComponent(component));
        // The same descriptor is used for both components. Clearing it keeps the mono fields from
        // being declared again in the stereo one. Both calls pass type index 0, since the stereo
        // case adds one itself.
        ZV_CHECK(component->Clear());
        describeEffectComponent(*group, 0, latency, sidechain, AAX_eStemFormat_Stereo, *component, services);
        ZV_CHECK(effect->AddComponent(component));
    }
    else
        check(services, AAX_ERROR_NULL_OBJECT, "err == AAX_SUCCESS");

    AAX_IPropertyMap* properties = effect->NewPropertyMap();
    if (properties != nullptr)
    {
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_ManufacturerID, std::int32_t(type->getManufacturerId())));
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_ProductID, std::int32_t(type->getProductId())));
    }
    // The pointers come from effectFactory, so the host gets the same factories here as through
    // ACFGetClassFactory.
    ZV_CHECK(effect->AddProcPtr(effectFactory(AAX_eProcPtrID_Create_EffectDirectData),
                                AAX_eProcPtrID_Create_EffectDirectData));
    if (properties != nullptr)
        ZV_CHECK_MAP(properties->AddProperty(AAX_eProperty_Effect306, 1));
    ZV_CHECK(effect->AddProcPtr(effectFactory(AAX_eProcPtrID_Create_EffectGUI), AAX_eProcPtrID_Create_EffectGUI));
    ZV_CHECK(effect->AddProcPtr(effectFactory(AAX_eProcPtrID_Create_EffectParameters),
                                AAX_eProcPtrID_Create_EffectParameters));
    ZV_CHECK(effect->AddResourceInfo(AAX_eResourceType_PageTable, "pt_page_layout.xml"));
    ZV_CHECK(effect->AddCategory(category));

    const std::vector<std::string> names = type->getDisplayNames();
    // Only the first name carries the prefix. The joined string is a temporary that lives until
    // AddName returns.
    for (std::size_t i = 0; i < names.size(); ++i)
        ZV_CHECK(effect->AddName(i == 0 ? (type->getNamePrefix() + names[0]).c_str() : names[i].c_str()));
    if (properties != nullptr)
        ZV_CHECK(effect->SetProperties(properties));

    for (int i = 0; i < type->getNumMeters(); ++i)
    {
        AAX_IPropertyMap* meterProperties = effect->NewPropertyMap();
        // Unlike a failed descriptor call, a missing meter map ends the description before
        // AddEffect, so the effect is not registered.
        if (meterProperties == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        const VekPlugInMeter* row = type->getMeterRow(i);
        // A meter without a row counts as kind 0, which gives type 0 and orientation 0; kind 5
        // gives type 5 and orientation 2.
        const std::int32_t kind = row != nullptr ? row->kind : 0;
        ZV_CHECK_MAP(meterProperties->AddProperty(AAX_eProperty_MeterType, meterTypeForKind(kind)));
        ZV_CHECK_MAP(meterProperties->AddProperty(AAX_eProperty_MeterOrientation, kind == 5 ? 2 : 0));
        // Zero-filled, so the name is an empty string if getMeterName writes nothing.
        char meterName[64] = {};
        type->getMeterName(i, meterName, int(sizeof meterName));
        ZV_CHECK(effect->AddMeterDescription(type->getMeterId(i), meterName, meterProperties));
    }

    std::string effectId = type->getBundleId();
    if (effectId.empty())
        effectId = "com.zvlabs.aax.ZvShell." + name;
    // The suffix goes on either form of the id, the bundle id or the one built from the identifier
    // name.
    effectId += ".v4";
    ZV_CHECK(collection->AddEffect(effectId.c_str(), effect));
    ZV_CHECK(collection->SetManufacturerName(type->getVendorName().c_str()));
    ZV_CHECK(collection->AddPackageName(name.c_str()));
    return AAX_SUCCESS;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    try
    {
        // The format names are set before the null test and before the type group is made, so they
        // are in place even when the call returns an error.
        setFormatFamilyName("aax");
        setFormatPlatformName("aax");
        if (collection == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        return describeEffectCollection(collection);
    }
    catch (...)
    {
        // An exception must not cross into the host, so it is logged and returned as the same
        // error a null collection gives.
        logMessage(1, "GetEffectDescriptions: exception\n");
        return AAX_ERROR_NULL_OBJECT;
    }
}

void aaxProcessProc(void* const inInstancesBegin[], const void* inInstancesEnd)
{
    if (inInstancesBegin == nullptr)
        return;
    // One guard covers the whole batch, so the floating-point mode is switched once per call and
    // not once per instance.
    ZvFloatingPointGuard guard;
    // The end is exclusive: it lies one past the last record pointer, so equal begin and end
    // process nothing.
    for (void* const* at = inInstancesBegin; static_cast<const void*>(at) < inInstancesEnd; ++at)
    {
        auto* context = static_cast<ZvShellAlgorithmContext*>(*at);
        // The tests go from the outside in: the record, its plug-in field, then the pointer stored
        // there. A record that fails one is skipped with its output buffers untouched, and the
        // next is still processed.
        if (context == nullptr || context->plugIn == nullptr || *context->plugIn == nullptr)
            continue;
        (*context->plugIn)->processAlgorithm(context);
    }
}

AAX_Result aaxInstanceInitProc(const void* instance, AAX_EComponentInstanceInitAction action)
{
    const auto* context = static_cast<const ZvShellAlgorithmContext*>(instance);
    // Other actions, such as removing an instance, do nothing and still succeed.
    if ((action == AAX_eComponentInstanceInitAction_AddingNewInstance ||
         action == AAX_eComponentInstanceInitAction_ResetInstance) &&
        context != nullptr && context->plugIn != nullptr && *context->plugIn != nullptr)
        (*context->plugIn)->algorithmInit();
    return AAX_SUCCESS;
}

AAX_CProcPtr effectFactory(AAX_CProcPtrID id)
{
    // ACFGetClassFactory and the description both read this table, so a further factory needs a
    // case here as well as its own AddProcPtr call.
    switch (id)
    {
    case AAX_eProcPtrID_Create_EffectParameters: return asProc(&ZvShell_EffectParameters::Create);
    case AAX_eProcPtrID_Create_EffectGUI: return asProc(&ZvShell_AAX_GUI::Create);
    case AAX_eProcPtrID_Create_EffectDirectData: return asProc(&ZvShell_DirectData::Create);
    default: return nullptr;
    }
}
