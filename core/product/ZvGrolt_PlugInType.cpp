/*
 * Describes one channel layout of the product to the framework and makes its plug-in objects and
 * editors. The constructor turns the type code into a channel count, which sizes the parameter
 * set, the input and output limits and the channel roles. The editor side is reached only through
 * two process-wide function pointers, read at each call, so installing or removing one also
 * affects types that already exist.
 */
#include "core/product/ZvGrolt_PlugInType.h"

#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/product/ZvGrolt_ParametersSet.h"
#include "core/product/ZvGrolt_PlugIn.h"
#include "core/text/ZvTextUtilities.h"

#include <atomic>
#include <exception>

namespace
{
// Stores release and loads acquire, so what the installing thread wrote before the store is
// visible to a thread that reads the pointer.
std::atomic<ZvGroltEditorFactory> editorFactory{nullptr};
std::atomic<ZvGroltEditorPreparation> editorPreparation{nullptr};
}

void setGroltEditorFactory(ZvGroltEditorFactory factory) { editorFactory.store(factory, std::memory_order_release); }

ZvGroltEditorFactory getGroltEditorFactory() { return editorFactory.load(std::memory_order_acquire); }

void setGroltEditorPreparation(ZvGroltEditorPreparation preparation)
{
    editorPreparation.store(preparation, std::memory_order_release);
}

int ZvGrolt_PlugInType::channelCountOf(std::uint32_t code)
{
    if (code == fourCC("GRT1"))
        return 1;
    if (code == fourCC("GRT2"))
        return 2;
    return 0;
}

ZvGrolt_PlugInType::ZvGrolt_PlugInType(IVekPlugInTypeGroup* groupIn, IVekPlugInEnvironment* environmentIn,
                                       std::uint32_t code)
    : VekPlugInType(groupIn, environmentIn, code)
{
    const int channels = channelCountOf(code);

    categoryFlags = 2049;
    vst3ClassIdText = kVst3ClassIdText;
    parameterSet = std::make_unique<Zv::ZvGrolt_ParametersSet>(channels);
    // Without a group this falls back to the same code the product's own group returns.
    parameterSet->setManufacturerId(groupIn != nullptr ? groupIn->getManufacturerCode() : fourCC("ZVL "));
    parameterSet->setProductId(code);
    maxInputs = channels;
    maxOutputs = channels;
    // Role of channel j is channels - 1 + j: "Mono", or "Left" and "Right".
    for (int j = 0; j < channels; ++j)
    {
        // With 1 channel, j = 0 gives role 0; with 2 channels, j = 0 and 1 give roles 1 and 2.
        inputRoles.push_back(channels - 1 + j);
        outputRoles.push_back(channels - 1 + j);
    }
    flexibleChannels = 0;
    name = "Grolt";
    fullName = name + (channels == 2 ? " (s/s)" : " (m/m)");
    description = "Grolt";
    displayName = "Zv Grolt";
    identifierName = "ZvGrolt";
    productPageName = "Grolt";
    productCodeText = "ZVGRLT";
    updateGroup = "ZvFree";
    updateSubgroup = "ZvShell";
    bundleId = "com.zvlabs.aax.ZvGrolt";
    instructionSetCount = 15;
    // One null entry for each of the 15 instruction sets counted above; the two numbers must
    // change together.
    implementations.assign(15, nullptr);
    manufacturerIdOverride = fourCC("ZVL ");
    productIdOverride = fourCC("GRLT");
    plugInIds = {VekPlugInIds{{fourCC("Nat1"), fourCC("ASRF"), fourCC("Dsp1")}},
                 VekPlugInIds{{fourCC("Nat2"), fourCC("ASRF"), fourCC("Dsp2")}}};
    namePrefix = "[v4] ";
    displayNames = {"Zv Grolt", "ZvGrolt", "Grolt"};
    addHelpLinks();
}

ZvGrolt_PlugInType::~ZvGrolt_PlugInType() = default;

IVekPlugIn* ZvGrolt_PlugInType::createPlugInImplementation(IVekPlugInEnvironment*, IVekPlugInProcessingHost*)
{
    IVekPlugIn* plugIn = nullptr;
    try
    {
        // The parameters are unnamed, so `environment` here is the inherited member; naming the
        // first one would shadow it.
        plugIn = new ZvGrolt_PlugIn(this, nullptr, environment);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    // Loaded once into a local, so a removal between the test and the call cannot turn it into a
    // null call. The call stands outside the try block: an exception from it would lose the only
    // pointer to the new plug-in.
    if (const ZvGroltEditorPreparation prepare = editorPreparation.load(std::memory_order_acquire))
        prepare();
    return plugIn;
}

IZvPlugInUI* ZvGrolt_PlugInType::createEditor(int argument, IVekPlugIn* plugIn)
{
    if (argument != 0)
        return VekPlugInType::createEditor(argument, plugIn);
    const ZvGroltEditorFactory factory = getGroltEditorFactory();
    if (factory == nullptr)
        return nullptr;
    try
    {
        // Whatever the factory throws ends here as nullptr, the same answer as having no factory.
        return factory(plugIn, environment);
    }
    catch (...)
    {
        return nullptr;
    }
}
