/*
 * Surrounds a plug-in under test with objects whose answers and records the test controls. The
 * stub type supplies parameter values, limits and editors from public fields, which the test sets
 * before the plug-in asks for them. Calls then flow outward from the plug-in: memory requests to
 * the host, change notices to the environment, its own destruction to the type. The editor works
 * in the other direction, turning an applied value into a begin, set and end sequence on the
 * plug-in. Editor and plug-in point at each other without ownership, so whichever goes first must
 * tell the other.
 */
#pragma once

// Stand-ins around a plug-in object: a type whose answers a test sets (with or without a parameter set),
// a processing host that records what the plug-in asks of it, an environment that records notices, and
// an editor that records the gestures and presets an undo re-applies.

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "tests/core/NullFrameworkObjects.h"
#include "tests/support/NullPlugInUI.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace plugintest
{
// Answers come from the public fields where a test needs to vary them and are fixed elsewhere. The
// creation functions for plug-ins return null, so the test builds the plug-in itself and passes
// this type to it.
class StubType : public IVekPlugInType
{
public:
    // Left empty, createParameterValues returns null, which is the case without a parameter set.
    // Otherwise the raw pointer is passed on and the type keeps no copy of it.
    std::function<Zv::IZvParameterValues*()> makeValues;
    // Not owned: the array must outlive the type and hold at least tableCount rows. Set both
    // fields together.
    const VekPlugInParameter* table = nullptr;
    int tableCount = 0;
    int maxInputs = 2;
    int maxOutputs = 2;
    int meterCount = 0;
    // Kept for counting and comparing. The objects may be gone by the time a test looks, so the
    // pointers must not be dereferenced.
    std::vector<IVekPlugIn*> destroyed;
    std::function<IZvPlugInUI*(int, IVekPlugIn*)> makeEditor;

    IVekPlugIn* createPlugInImplementation(IVekPlugInEnvironment*, IVekPlugInProcessingHost*) override { return {}; }
    int plugInDestroyed(IVekPlugIn* plugIn) override
    {
        destroyed.push_back(plugIn);
        return 0;
    }
    void* getSharcImplementation(VekRuntimeArchitecture, int) override { return {}; }
    void* getSharcImplementation2(VekRuntimeArchitecture, int) override { return {}; }
    void* loadDspObject(VekRuntimeArchitecture, int) override { return {}; }
    void* getImplementationForArchitecture(VekRuntimeArchitecture) override { return {}; }
    Zv::IZvParameterValues* createParameterValues() override { return makeValues ? makeValues() : nullptr; }
    void readMetadata(Zv::PortableString&) override {}
    void getMetadataPath(Zv::PortableString&) override {}
    void* getMetadataHandle() override { return {}; }
    bool hasSidechainInput() const override { return false; }
    IVekPlugIn* instantiatePlugIn(IVekPlugInEnvironment*, IVekPlugInProcessingHost*) override { return {}; }
    int instantiate(IVekPlugIn*, IVekPlugInProcessingHost*) override { return 0; }
    int getNumInstances() const override { return 0; }
    IVekPlugIn* getInstance(int) const override { return {}; }
    int getTypeQueryA() const override { return 0; }
    const char* getEditorName() const override { return "n/a"; }
    IZvPlugInUI* createEditor(int argument, IVekPlugIn* plugIn) override
    {
        return makeEditor ? makeEditor(argument, plugIn) : nullptr;
    }
    int getTypeQueryB() const override { return 0; }
    int getEnvironmentIndex() const override { return -1; }
    void setEnvironmentIndex(int) override {}
    bool getTypeFlagC() const override { return false; }
    bool getTypeFlagD() const override { return false; }
    bool isFlexibleChannelConfig() const override { return true; }
    // With the default limits of 2, 1 in and 2 out is supported, while 0 in and 2 out or 3 in and
    // 2 out is not. Both sides need at least one channel.
    bool supportsChannelConfig(int inputs, int outputs) const override
    {
        return inputs >= 1 && outputs >= 1 && inputs <= maxInputs && outputs <= maxOutputs;
    }
    std::vector<VekHelpLink> getHelpLinks() const override { return {}; }
    std::uint32_t getGroupManufacturerCode() const override { return fourCC("ZVL "); }
    std::uint32_t getTypeCode() const override { return fourCC("TST1"); }
    std::uint32_t getManufacturerId() const override { return fourCC("ZVL "); }
    std::uint32_t getProductId() const override { return fourCC("TST1"); }
    VekPlugInIds getPlugInIds(int) const override { return {}; }
    std::string getVendorName() const override { return "Vendor"; }
    std::string getDspObjectFileName(VekRuntimeArchitecture) const override { return {}; }
    std::string getTypeCodeText() const override { return "TST1"; }
    std::string getBundleId() const override { return {}; }
    std::vector<std::string> getLogoNames() const override { return {}; }
    std::vector<std::string> getStringList() const override { return {}; }
    std::string getProductPageName() const override { return {}; }
    std::string getProductCodeText() const override { return {}; }
    std::string getVersionText() const override { return {}; }
    int getBuildNumber() const override { return 0; }
    std::string getUpdateGroup() const override { return {}; }
    std::string getUpdateSubgroup() const override { return {}; }
    std::string getVst3ClassIdText() const override { return {}; }
    std::string getName(int) const override { return "Test"; }
    std::string getShortName(int) const override { return "Test"; }
    std::string getDisplayName(int) const override { return "Test"; }
    std::string getIdentifierName(int) const override { return "Test"; }
    std::string getFullName(int) const override { return "Test"; }
    std::string getDescription(int) const override { return {}; }
    std::vector<std::string> getDisplayNames() const override { return {}; }
    std::string getNamePrefix() const override { return {}; }
    void* QueryImplementation(int) override { return {}; }
    std::int32_t getImplementationWord1(int) const override { return 0; }
    std::int32_t getImplementationWord2(int) const override { return 0; }
    std::int32_t getImplementationWord3(int) const override { return 0; }
    std::int32_t getImplementationWord4(int) const override { return 0; }
    bool hasImplementation(int) const override { return false; }
    int getMaxInputs() const override { return maxInputs; }
    int getMaxOutputs() const override { return maxOutputs; }
    int getInputChannelRole(int) const override { return 0; }
    int getOutputChannelRole(int) const override { return 0; }
    const char* getInputChannelName(int) const override { return "Left"; }
    const char* getOutputChannelName(int) const override { return "Left"; }
    std::uint8_t getTypeOptionA() const override { return 0; }
    std::uint8_t getTypeOptionB() const override { return 0; }
    int getCategoryFlags() const override { return 0; }
    int getNumParameters() const override { return tableCount; }
    void getGroupName(int, char*, int) const override {}
    void getGroupItemName(int, int, char*, int) const override {}
    // snprintf cuts to the buffer and terminates: length 4 turns "Gain" into "Gai". For a bad
    // index, a null buffer or a length below 1, nothing is written.
    void getParameterName(int index, char* buffer, int length) const override
    {
        if (ok(index) && buffer && length > 0)
            std::snprintf(buffer, static_cast<std::size_t>(length), "%s", table[index].name);
    }
    void getParameterLongName(int, char*, int) const override {}
    void getParameterUnit(int, char*, int) const override {}
    // Returns the caller's buffer without writing to it, so the text is whatever the buffer held
    // before.
    char* formatValue(int, double, char* buffer, int) const override { return buffer; }
    char* formatValueWithUnit(int, double, char* buffer, int) const override { return buffer; }
    int getGroup(int) const override { return 0; }
    int getGroupItem(int) const override { return 0; }
    double getMaximum(int index) const override { return ok(index) ? table[index].maximum : 0.0; }
    double getMinimum(int index) const override { return ok(index) ? table[index].minimum : 0.0; }
    double getDefault(int index) const override { return ok(index) ? table[index].defaultValue : 0.0; }
    int getTaper(int) const override { return 0; }
    int getCallbackArgument(int) const override { return 0; }
    double getFineStep(int) const override { return 0.0; }
    double getCoarseStep(int) const override { return 0.0; }
    // A bad index gives all bits set, not 0, so that it differs from a row whose id is 0.
    std::uint32_t getParameterId(int index) const override { return ok(index) ? table[index].id : 0xFFFFFFFFu; }
    // A linear search in which the first row wins if two share an id. The loop relies on
    // tableCount alone, so a count above 0 requires a table.
    int getParameterIndex(std::uint32_t id) override
    {
        for (int i = 0; i < tableCount; ++i)
            if (table[i].id == id)
                return i;
        return -1;
    }
    Zv::IZvParameterSet* getParameterSet() const override { return {}; }
    int getNumMeters() const override { return meterCount; }
    void getMeterName(int, char*, int) const override {}
    std::uint32_t getMeterId(int) const override { return 0; }
    const VekPlugInMeter* getMeterRow(int) const override { return {}; }
    int getMeterIndex(std::uint32_t) override { return -1; }
    bool hasGenericPresets() const override { return false; }
    const char* getDocumentationPath() override { return {}; }
    int getLatencySamples() const override { return 0; }
    int getTailSamples() const override { return 0; }
    const VekPlugInParameter* getParameterDescriptors() const override { return table; }

private:
    // The table is tested first, so a type without one rejects every index, whatever tableCount
    // says.
    bool ok(int index) const { return table && index >= 0 && index < tableCount; }
};

// The native host, counting what the plug-in allocates and frees.
class RecordingHost : public ZvShellPlugInProcessingHost
{
public:
    // Counts calls, not live blocks. A test finds leaks by comparing allocations with frees after
    // the plug-in has let go of its memory.
    int allocations = 0;
    int frees = 0;
    VekRemoteBlock allocateRemoteBlock(std::uint32_t length, const char* name) override
    {
        // Counted before the real allocation, so an attempt that fails is included.
        ++allocations;
        return ZvShellPlugInProcessingHost::allocateRemoteBlock(length, name);
    }
    void freeRemoteBlock(VekRemoteBlock block) override
    {
        ++frees;
        ZvShellPlugInProcessingHost::freeRemoteBlock(block);
    }
};

// Adds a record of value changes and sample rates to the silent environment; other notices, such
// as touch and release, are still dropped.
class RecordingEnvironment : public hosttest::NullEnvironment
{
public:
    // One call of parametersChanged. The value at a position belongs to the index at the same
    // position.
    struct Notice
    {
        std::vector<std::int32_t> indices;
        std::vector<double> values;
        std::uint8_t flag;
    };
    std::vector<Notice> notices;
    std::vector<double> rates;
    void parametersChanged(IVekPlugIn*, int count, const std::int32_t* indices, const double* values,
                           std::uint8_t flag) override
    {
        // The arrays are copied because they belong to the caller. A call with count 3 becomes one
        // notice with three entries, not three notices, so tests can tell a batch from single
        // changes.
        notices.push_back({ std::vector<std::int32_t>(indices, indices + count),
                            std::vector<double>(values, values + count), flag });
    }
    void sampleRateChanged(IVekPlugIn*, const double& rate) override { rates.push_back(rate); }
};

// An editor that records what the plug-in's undo re-applies; tells the plug-in when it goes.
class RecordingEditor : public NullPlugInUI
{
public:
    // The counter lives with the test and must outlive the editor, so the total can still be read
    // after the editor is destroyed. The constructor does not announce the editor to the plug-in.
    explicit RecordingEditor(IVekPlugIn* plugIn, int* gestures) : plugIn(plugIn), gestures(gestures) {}
    ~RecordingEditor() override
    {
        // Skipped once PlugInGoingAway has cleared the pointer, since the plug-in may no longer
        // exist then. Otherwise the plug-in hears of it here and can drop its pointer to this
        // editor.
        if (plugIn)
            plugIn->editorGoingAway(this);
    }
    IVekPlugIn* GetPlugIn() const override { return plugIn; }
    void PlugInGoingAway() override { plugIn = nullptr; }
    // Begin, set and end run in this order, so the change reaches the plug-in as one complete
    // gesture. The plug-in must still be attached, because the pointer is not checked.
    void SetParameterValueAsGesture(int index, double value) override
    {
        ++*gestures;
        plugIn->beginParameterEdit(index);
        plugIn->setParameterValue(index, value);
        plugIn->endParameterEdit(index);
    }
    // The success result is dropped; a test sees the outcome in the plug-in's own state. This too
    // needs an attached plug-in.
    void ApplyPreset(const ZvGenericPreset& preset) override { plugIn->applyPreset(preset); }
    void SetCurrentPresetLocator(const SettingLocator& locator) override { plugIn->setCurrentPresetId(locator); }
    int GetParameterIndex(std::uint32_t id) const override { return plugIn->getParameterIndex(id); }

private:
    // Not owned, and null after PlugInGoingAway; from then on only GetPlugIn and the destructor
    // may be used.
    IVekPlugIn* plugIn;
    int* gestures;
};
}
