#pragma once

// The base implementation of IVekPlugInType (thread contract there), the text sink that crosses the
// framework's interfaces, and the module's resource lookup.
//
// A derived type sets the protected members in its own constructor (strings, codes, channel counts and
// roles, parameter set or static tables) and calls addHelpLinks() at its end. The type owns its parameter
// set; it lists the plug-ins it made but never owns them.

#include "core/framework/IVekPlugInType.h"
#include "core/parameters/VekPlugInParameter.h"
#include "core/framework/ZvModuleResources.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IVekPlugInTypeGroup;

namespace Zv
{
// A heap string passed across the framework's interfaces. Owns a copy of its text; get() is nullptr until
// set() was called with a text.
class PortableString
{
public:
    PortableString() = default;
    virtual ~PortableString();

    PortableString(const PortableString&) = delete;
    PortableString& operator=(const PortableString&) = delete;

    // Frees the old text and keeps a copy of `text` (nullptr clears it). Any thread that owns the object.
    virtual void set(const char* text);
    virtual const char* get() const;

    // The text's length in bytes; 0 when there is none. set(text, length) keeps `length` bytes (embedded
    // NULs included) and a terminator.
    std::size_t size() const { return length; }
    void set(const char* text, std::size_t length);

private:
    char* text = nullptr;
    std::size_t length = 0;
};
}

// The four characters of a code, most significant byte first (always four characters). Any thread.
std::string fourCharCodeToString(std::uint32_t code);

class VekPlugInType : public IVekPlugInType, public IVekParameterTextContext
{
public:
    VekPlugInType(IVekPlugInTypeGroup* group, IVekPlugInEnvironment* environment, std::uint32_t typeCode);
    ~VekPlugInType() override;

    VekPlugInType(const VekPlugInType&) = delete;
    VekPlugInType& operator=(const VekPlugInType&) = delete;

    // The metadata text's size limit: a larger file is refused.
    static constexpr std::size_t kMaxMetadataBytes = 4u << 20;

    // Link service address for a help key: <service>/l/?l=<key>&v=<version>&p=<product>.
    static std::string buildHelpLink(const std::string& key, const std::string& version, const std::string& product);

    IVekPlugIn* createPlugInImplementation(IVekPlugInEnvironment* environment,
                                           IVekPlugInProcessingHost* processingHost) override;
    int plugInDestroyed(IVekPlugIn* plugIn) override;

    void* getSharcImplementation(VekRuntimeArchitecture architecture, int index) override;
    void* getSharcImplementation2(VekRuntimeArchitecture architecture, int index) override;
    void* loadDspObject(VekRuntimeArchitecture architecture, int index) override;
    void* getImplementationForArchitecture(VekRuntimeArchitecture architecture) override;

    Zv::IZvParameterValues* createParameterValues() override;

    void readMetadata(Zv::PortableString& sink) override;
    void getMetadataPath(Zv::PortableString& sink) override;
    void* getMetadataHandle() override;

    bool hasSidechainInput() const override { return sidechainInput != 0; }

    IVekPlugIn* instantiatePlugIn(IVekPlugInEnvironment* environment,
                                  IVekPlugInProcessingHost* processingHost) override;
    int instantiate(IVekPlugIn* plugIn, IVekPlugInProcessingHost* processingHost) override;
    int getNumInstances() const override { return instanceCount; }
    IVekPlugIn* getInstance(int index) const override;

    int getTypeQueryA() const override { return 0; }
    const char* getEditorName() const override { return "n/a"; }
    IZvPlugInUI* createEditor(int argument, IVekPlugIn* plugIn) override;
    int getTypeQueryB() const override { return 0; }
    int getEnvironmentIndex() const override { return environmentIndex; }
    void setEnvironmentIndex(int index) override { environmentIndex = index; }
    bool getTypeFlagC() const override { return false; }
    bool getTypeFlagD() const override { return false; }

    bool isFlexibleChannelConfig() const override { return flexibleChannels != 0; }
    bool supportsChannelConfig(int inputs, int outputs) const override;

    std::vector<VekHelpLink> getHelpLinks() const override { return helpLinks; }
    std::uint32_t getGroupManufacturerCode() const override;
    std::uint32_t getTypeCode() const override { return typeCode; }
    std::uint32_t getManufacturerId() const override;
    std::uint32_t getProductId() const override;
    VekPlugInIds getPlugInIds(int n) const override;
    std::string getVendorName() const override;
    std::string getDspObjectFileName(VekRuntimeArchitecture architecture) const override;
    std::string getTypeCodeText() const override { return fourCharCodeToString(codeForText); }
    std::string getBundleId() const override { return bundleId; }
    std::vector<std::string> getLogoNames() const override;
    std::vector<std::string> getStringList() const override { return stringList; }
    std::string getProductPageName() const override;
    std::string getProductCodeText() const override;
    std::string getVersionText() const override;
    int getBuildNumber() const override;
    std::string getUpdateGroup() const override { return updateGroup; }
    std::string getUpdateSubgroup() const override { return updateSubgroup; }
    std::string getVst3ClassIdText() const override { return vst3ClassIdText; }

    std::string getName(int maxLength) const override;
    std::string getShortName(int maxLength) const override;
    std::string getDisplayName(int maxLength) const override;
    std::string getIdentifierName(int maxLength) const override;
    std::string getFullName(int maxLength) const override;
    std::string getDescription(int maxLength) const override;
    std::vector<std::string> getDisplayNames() const override;
    std::string getNamePrefix() const override { return namePrefix; }

    void* QueryImplementation(int instructionSet) override;
    std::int32_t getImplementationWord1(int instructionSet) const override;
    std::int32_t getImplementationWord2(int instructionSet) const override;
    std::int32_t getImplementationWord3(int instructionSet) const override;
    std::int32_t getImplementationWord4(int instructionSet) const override;
    bool hasImplementation(int instructionSet) const override;

    int getMaxInputs() const override { return maxInputs; }
    int getMaxOutputs() const override { return maxOutputs; }
    int getInputChannelRole(int channel) const override;
    int getOutputChannelRole(int channel) const override;
    const char* getInputChannelName(int channel) const override;
    const char* getOutputChannelName(int channel) const override;
    std::uint8_t getTypeOptionA() const override { return optionA; }
    std::uint8_t getTypeOptionB() const override { return optionB; }
    int getCategoryFlags() const override { return categoryFlags; }

    int getNumParameters() const override;
    void getGroupName(int group, char* buffer, int length) const override;
    void getGroupItemName(int group, int item, char* buffer, int length) const override;
    void getParameterName(int index, char* buffer, int length) const override;
    void getParameterLongName(int index, char* buffer, int length) const override;
    void getParameterUnit(int index, char* buffer, int length) const override;
    char* formatValue(int index, double value, char* buffer, int length) const override;
    char* formatValueWithUnit(int index, double value, char* buffer, int length) const override;
    int getGroup(int index) const override;
    int getGroupItem(int index) const override;
    double getMaximum(int index) const override;
    double getMinimum(int index) const override;
    double getDefault(int index) const override;
    int getTaper(int index) const override;
    int getCallbackArgument(int index) const override;
    double getFineStep(int index) const override;
    double getCoarseStep(int index) const override;
    std::uint32_t getParameterId(int index) const override;
    int getParameterIndex(std::uint32_t id) override;
    Zv::IZvParameterSet* getParameterSet() const override { return parameterSet.get(); }

    int getNumMeters() const override;
    void getMeterName(int index, char* buffer, int length) const override;
    std::uint32_t getMeterId(int index) const override;
    const VekPlugInMeter* getMeterRow(int index) const override;
    int getMeterIndex(std::uint32_t id) override;

    bool hasGenericPresets() const override;
    const char* getDocumentationPath() override;
    int getLatencySamples() const override { return latencySamples; }
    int getTailSamples() const override { return tailSamples; }

    const VekPlugInParameter* getParameterDescriptors() const override { return descriptors; }

    // The value-text callbacks of the static table ask the type for units. Any thread; no allocation.
    void getParameterUnitText(int index, char* buffer, int length) const override;

protected:
    // Appends the five help links; a derived constructor calls it last, once its names are set.
    void addHelpLinks();

    // The metadata path before resolution: "metadata/<type code>.pluginmd".
    std::string metadataResourceName() const;

    std::int32_t instanceCount = 0;
    std::vector<IVekPlugIn*> instances;
    // Static tables, used when there is no parameter set (borrowed; they outlive the type).
    const VekPlugInParameter* descriptors = nullptr;
    std::int32_t parameterCount = 0;
    const VekPlugInParameterGroup* groups = nullptr;
    std::int32_t groupCount = 0;
    std::int32_t meterCount = 0;
    const VekPlugInMeter* meters = nullptr;
    std::uint32_t codeForText;
    std::uint32_t typeCode;
    // (index, id) pairs sorted by id, built on the first lookup without a set.
    std::vector<std::pair<int, std::uint32_t>> parameterLookup;
    std::vector<std::pair<int, std::uint32_t>> meterLookup;
    bool parameterLookupBuilt = false;
    bool meterLookupBuilt = false;
    std::uint8_t flexibleChannels = 0;
    std::int32_t maxInputs = 0;
    std::int32_t maxOutputs = 0;
    std::vector<std::int32_t> inputRoles;
    std::vector<std::int32_t> outputRoles;
    std::string vst3ClassIdText;
    std::string name;
    std::string shortName;
    std::string displayName;
    std::string identifierName;
    std::string fullName;
    std::string description;
    std::string productPageName;
    std::string productCodeText;
    std::string updateGroup;
    std::string updateSubgroup;
    std::string bundleId;
    std::vector<std::string> displayNames;
    std::string namePrefix;
    // Per-instruction-set tables, indexed by code; empty unless a derived type fills them.
    std::vector<std::int32_t> implementationWords[4];
    std::vector<std::uint8_t> implementationFlags;
    std::vector<void*> implementations;
    std::int32_t instructionSetCount = 0;
    std::uint8_t optionA = 0;
    std::uint8_t optionB = 0;
    std::uint8_t sidechainInput = 0;
    std::int32_t categoryFlags = 0;
    void* metadataHandle = nullptr;
    std::unique_ptr<Zv::IZvParameterSet> parameterSet;
    IVekPlugInTypeGroup* group;
    IVekPlugInEnvironment* environment;
    std::uint32_t manufacturerIdOverride = 0;
    std::uint32_t productIdOverride = 0;
    std::vector<VekPlugInIds> plugInIds;
    std::int32_t environmentIndex = -1;
    std::int32_t latencySamples = 0;
    std::int32_t tailSamples = 0;
    std::vector<std::string> stringList;
    std::vector<VekHelpLink> helpLinks;

private:
    const VekPlugInParameter* descriptor(int index) const;
    const VekPlugInParameterGroup* groupRow(int index) const;
    std::int32_t implementationWord(int table, int instructionSet) const;
};
